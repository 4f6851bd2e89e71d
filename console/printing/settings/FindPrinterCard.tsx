import { Radar } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { Button, Card, Spinner } from '../../ui';
import { isCurrentPrinter, type PrinterCandidate } from '../candidates';
import type { PrintHost } from '../printHost';
import type { PrinterProfile } from '../printerProfile';
import { candidateLine, candidateListView, showMoreLabel } from './candidateView';
import { PrinterChoiceList } from './PrinterChoiceList';
import { TransportIcon } from './transportIcons';
import { usePrinterDiscovery } from './usePrinterDiscovery';
import './FindPrinterCard.css';

export const NOTHING_FOUND_MESSAGE =
  'No receipt printers found. Check the printer is powered on and on the same network / plugged in / paired, or enter the details manually below.';

export interface FindPrinterCardProps {
  host: PrintHost;
  profile: PrinterProfile;
  onChoose: (candidate: PrinterCandidate) => void;
}

const candidateKey = (candidate: PrinterCandidate, index: number) =>
  `${index}:${candidate.transport}:${candidate.value}`;

/** "Find my printer": scans on request and lists what it found, likely printers first. */
export function FindPrinterCard({ host, profile, onChoose }: FindPrinterCardProps) {
  const { discovery, detect, showEverything } = usePrinterDiscovery(host);
  const { scanning, scanned, error, candidates, showAll } = discovery;
  const view = candidateListView(candidates, showAll);
  const listRef = useRef<HTMLUListElement>(null);
  // After "Show ... more" the link is gone; focus moves to the first device it revealed.
  const revealFrom = useRef<number | null>(null);
  const canScan = host.kind !== 'plain-browser';

  useEffect(() => {
    const index = revealFrom.current;
    if (!showAll || index === null) return;
    revealFrom.current = null;
    listRef.current?.querySelectorAll('button')[index]?.focus();
  }, [showAll]);

  const choices = view.shown.map((candidate, index) => ({
    key: candidateKey(candidate, index),
    icon: <TransportIcon transport={candidate.transport} />,
    title: candidate.title,
    line: candidateLine(candidate),
    current: isCurrentPrinter(profile, candidate),
  }));

  const choose = (key: string) => {
    const index = choices.findIndex((choice) => choice.key === key);
    const candidate = view.shown[index];
    if (candidate !== undefined) onChoose(candidate);
  };

  return (
    <Card
      title="Find my printer"
      subtitle="Scans the network, USB printers, and paired Bluetooth devices. Bluetooth printers must be paired in Windows Settings first."
    >
      <div className="find-printer">
        <div className="find-printer__scan">
          <Button
            variant="primary"
            icon={scanning ? <Spinner size="sm" /> : <Radar />}
            disabled={!canScan}
            // Stays focusable while it scans, so the keyboard user keeps their place.
            aria-disabled={scanning || undefined}
            aria-busy={scanning || undefined}
            onClick={() => void detect()}
          >
            {scanning ? 'Scanning...' : 'Detect printers'}
          </Button>
          <span className="k-visually-hidden" role="status">
            {scanning ? 'Scanning...' : ''}
          </span>
        </div>
        {error !== null && (
          <p className="find-printer__error" role="alert">
            {error}
          </p>
        )}
        {scanned && view.nothingLikely && (
          <p className="find-printer__empty" role="status">
            {NOTHING_FOUND_MESSAGE}
          </p>
        )}
        {choices.length > 0 && (
          <PrinterChoiceList listRef={listRef} choices={choices} onChoose={choose} />
        )}
        {view.hiddenCount > 0 && (
          <button
            type="button"
            className="find-printer__more"
            onClick={() => {
              revealFrom.current = view.shown.length;
              showEverything();
            }}
          >
            {showMoreLabel(view.hiddenCount)}
          </button>
        )}
      </div>
    </Card>
  );
}
