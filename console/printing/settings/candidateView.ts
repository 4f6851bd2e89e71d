/**
 * What the printer settings screen shows of found printers and of the chosen one: the
 * transport labels, which candidates are listed, and the line naming the current printer.
 */
import type { PrinterCandidate } from '../candidates';
import type { PrinterProfile, PrinterTransport } from '../printerProfile';

export const TRANSPORT_LABELS: Readonly<Record<PrinterTransport, string>> = {
  lan: 'Network',
  usb: 'USB',
  bluetooth: 'Bluetooth',
};

/** Candidates this unlikely to be receipt printers are listed only on request. */
export const UNLIKELY_WEIGHT = 3;

export interface CandidateListView {
  shown: PrinterCandidate[];
  /** How many unlikely candidates wait behind the "Show ... more" link. */
  hiddenCount: number;
  /** Nothing worth offering was found (and the seller has not asked for everything). */
  nothingLikely: boolean;
}

export function candidateListView(
  candidates: readonly PrinterCandidate[],
  showAll: boolean,
): CandidateListView {
  const likely = candidates.filter((candidate) => candidate.weight < UNLIKELY_WEIGHT);
  return showAll
    ? { shown: [...candidates], hiddenCount: 0, nothingLikely: false }
    : {
        shown: likely,
        hiddenCount: candidates.length - likely.length,
        nothingLikely: likely.length === 0,
      };
}

export function showMoreLabel(count: number): string {
  return `Show ${count} more device${count === 1 ? '' : 's'}`;
}

/** The second line of a found printer: its transport, then what discovery said of it. */
export function candidateLine(candidate: PrinterCandidate): string {
  return `${TRANSPORT_LABELS[candidate.transport]} - ${candidate.subtitle}`;
}

/** The profile's address for its own transport: host, installed printer name or port. */
export function profileAddress(profile: PrinterProfile): string {
  switch (profile.transport) {
    case 'lan':
      return profile.host;
    case 'usb':
      return profile.printerName;
    case 'bluetooth':
      return profile.comPort;
    default:
      // A transport this build does not know names no printer it can use.
      return '';
  }
}

/** "Network - 192.168.1.87", or null when the chosen transport has no printer set. */
export function currentPrinterLine(profile: PrinterProfile): string | null {
  const address = profileAddress(profile);
  if (address === '') return null;
  return `${TRANSPORT_LABELS[profile.transport]} - ${address}`;
}
