import { describe, expect, it } from 'vitest';
import {
  buildPrinterCandidates,
  candidateSelection,
  isCurrentPrinter,
  type PrinterCandidate,
} from '../candidates';
import type { DiscoveryResult } from '../discovery';
import { DEFAULT_PRINTER_CONFIG, type PrinterProfile } from '../printerProfile';
import {
  candidateLine,
  candidateListView,
  currentPrinterLine,
  showMoreLabel,
} from './candidateView';

const profile = (fields: Partial<PrinterProfile>): PrinterProfile => ({
  ...DEFAULT_PRINTER_CONFIG,
  ...fields,
});

const pdfPrinter = {
  name: 'Microsoft Print to PDF',
  port: 'PORTPROMPT:',
  driver: 'Microsoft Print To PDF',
};

// A till with a network printer, a USB receipt printer, two document printers, a paired
// Bluetooth printer and a USB serial adapter.
const shopScan: DiscoveryResult = {
  lan: [{ host: '192.168.1.100', port: 9100 }],
  system: [
    pdfPrinter,
    { name: 'XP-80C', port: 'USB001', driver: 'XP-80 Driver' },
    { name: 'Office LaserJet', port: '192.168.1.30', driver: 'HP Universal' },
  ],
  serial: [
    { port: 'COM5', kind: 'bluetooth' },
    { port: 'COM3', kind: 'usb' },
  ],
  bt: [],
};

const titles = (candidates: readonly PrinterCandidate[]) => candidates.map((c) => c.title);

describe('candidateListView', () => {
  const candidates = buildPrinterCandidates(shopScan);

  it('lists likely printers best first and keeps the unlikely ones behind the link', () => {
    const view = candidateListView(candidates, false);
    expect(titles(view.shown)).toEqual(['192.168.1.100', 'XP-80C', 'COM5']);
    expect(view).toMatchObject({ hiddenCount: 2, nothingLikely: false });
    expect(showMoreLabel(view.hiddenCount)).toBe('Show 2 more devices');
  });

  it('shows everything, unlikely last, once the seller asks', () => {
    const view = candidateListView(candidates, true);
    expect(titles(view.shown)).toEqual([
      '192.168.1.100',
      'XP-80C',
      'COM5',
      'Microsoft Print to PDF',
      'Office LaserJet',
    ]);
    expect(view).toMatchObject({ hiddenCount: 0, nothingLikely: false });
  });

  it.each<[string, DiscoveryResult, boolean, number]>([
    ['nothing at all', { lan: [], system: [], serial: [], bt: [] }, false, 0],
    [
      'only a document printer',
      { ...shopScan, lan: [], serial: [], system: [pdfPrinter] },
      false,
      1,
    ],
    [
      'only a document printer, with everything shown',
      { ...shopScan, lan: [], serial: [], system: [pdfPrinter] },
      true,
      0,
    ],
  ])('after a scan that found %s', (_label, result, showAll, hidden) => {
    const view = candidateListView(buildPrinterCandidates(result), showAll);
    expect(view.nothingLikely).toBe(!showAll);
    expect(view.hiddenCount).toBe(hidden);
  });

  it('says device for one and devices for more', () => {
    expect(showMoreLabel(1)).toBe('Show 1 more device');
    expect(showMoreLabel(3)).toBe('Show 3 more devices');
  });

  it('gives each found printer its transport and what discovery said of it', () => {
    expect(candidates.map(candidateLine)).toEqual([
      'Network - Network printer - port 9100',
      'USB - USB001 - XP-80 Driver',
      'Bluetooth - Paired Bluetooth device',
      'USB - PORTPROMPT: - Microsoft Print To PDF',
      'USB - 192.168.1.30 - HP Universal',
    ]);
  });
});

describe('the ticked candidate', () => {
  const candidates = buildPrinterCandidates(shopScan);
  const ticked = (current: PrinterProfile) =>
    titles(candidates.filter((candidate) => isCurrentPrinter(current, candidate)));

  it.each<[string, Partial<PrinterProfile>, string[]]>([
    ['a fresh till', {}, []],
    ['the network printer', { host: '192.168.1.100' }, ['192.168.1.100']],
    ['the USB printer', { transport: 'usb', printerName: 'XP-80C' }, ['XP-80C']],
    ['the Bluetooth port', { transport: 'bluetooth', comPort: 'COM5' }, ['COM5']],
    // The stored address of another transport does not count.
    ['USB chosen, old network address', { transport: 'usb', host: '192.168.1.100' }, []],
    ['an unlisted port', { transport: 'bluetooth', comPort: 'COM3' }, []],
  ])('for %s', (_label, fields, expected) => {
    expect(ticked(profile(fields))).toEqual(expected);
  });

  it('moves to the candidate just chosen, which also resets a typed port', () => {
    const typed = profile({ transport: 'usb', printerName: 'XP-80C', port: 515 });
    const network = candidates.find((candidate) => candidate.transport === 'lan');
    if (network === undefined) throw new Error('the scan fixture has no network printer');
    const chosen = { ...typed, ...candidateSelection(network) };
    expect(chosen).toMatchObject({ enabled: true, transport: 'lan', port: 9100 });
    expect(ticked(chosen)).toEqual(['192.168.1.100']);
  });
});

describe('currentPrinterLine', () => {
  it.each<[Partial<PrinterProfile>, string | null]>([
    [{}, null],
    [{ host: '192.168.1.87' }, 'Network - 192.168.1.87'],
    [{ transport: 'usb', printerName: 'XP-80C' }, 'USB - XP-80C'],
    [{ transport: 'bluetooth', comPort: 'COM5' }, 'Bluetooth - COM5'],
    // The address of the chosen transport is what counts.
    [{ transport: 'usb', host: '192.168.1.87' }, null],
    [{ transport: 'bluetooth', btName: 'MTP-II' }, null],
  ])('%j gives %j', (fields, line) => {
    expect(currentPrinterLine(profile(fields))).toBe(line);
  });
});
