import { CheckCircle2 } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useLinkCopied } from '../useLinkCopied';
import { Button, toast } from '../../../ui';
import { useSeller } from '../../../core/session/authStore';
import { useSyncedTable } from '../../../core/tables/useSyncedTable';
import type { Row } from '../../../core/tables/rows';
import {
  autoPrintSaleReceipt,
  printSaleReceipt,
  type ReceiptPrintContext,
  type ReceiptPrintState,
} from '../../../printing/receiptPrint';
import { usePrinterProfile } from '../../../printing/printerStore';
import { fmtMoney } from '../fmtMoney';
import { startNewSale } from '../tillStore';
import {
  completedSaleForReceipt,
  receiptOrderOf,
  receiptStoreOf,
  saleRowOf,
  shownOrderNumber,
  type PaidSale,
} from './completedSale';
import type { SaleResult } from './saleResult';
import { completedSaleNote, saleRecordState } from './tenderRules';

/** A kiosk returns to a fresh cart by itself this long after a sale. */
export const KIOSK_AFTER_SALE_MS = 8_000;

export interface CompletedSalePageProps {
  paid: PaidSale;
  kiosk: boolean;
}

/** The sale's row as it changes: queued, recorded by the backend, fiscalised. */
function useSaleRow(result: SaleResult): Row | null {
  const select = useCallback((rows: Row[]) => saleRowOf(rows, result), [result]);
  return useSyncedTable('orders', select);
}

/** The paid sale: total, order number, change, the receipt and the way to the next sale. */
export function CompletedSalePage({ paid, kiosk }: CompletedSalePageProps) {
  const { result } = paid;
  const row = useSaleRow(result);
  const recordState = saleRecordState(row);
  const seller = useSeller();
  const profile = usePrinterProfile();
  const [printState, setPrintState] = useState<ReceiptPrintState>('idle');
  const [linkCopied, markLinkCopied] = useLinkCopied();

  // The latest inputs for the printing effect, without re-running it when a row syncs.
  const printInputs = useRef({ row, seller, profile });
  useEffect(() => {
    printInputs.current = { row, seller, profile };
  }, [row, seller, profile]);

  const context = useCallback(
    (): ReceiptPrintContext => ({
      profile: printInputs.current.profile,
      kiosk,
      onState: setPrintState,
      showMessage: (text) => {
        toast({ title: text, tone: 'warning' });
      },
    }),
    [kiosk],
  );

  // A receipt printed before the backend fiscalised the sale is provisional; once the
  // CU number arrives while the sale is still on show, the fiscal one is a tap away.
  const [provisionalPrinted, setProvisionalPrinted] = useState(false);

  const print = () => {
    const { row: current, seller: currentSeller } = printInputs.current;
    const provisional = saleRecordState(current).cuNumber === '';
    void printSaleReceipt(
      completedSaleForReceipt(paid),
      receiptStoreOf(currentSeller),
      receiptOrderOf(current),
      context(),
    ).then((outcome) => {
      if (outcome !== 'skipped') setProvisionalPrinted(provisional);
    });
  };

  useEffect(() => {
    const { row: current, seller: currentSeller } = printInputs.current;
    const provisional = saleRecordState(current).cuNumber === '';
    void autoPrintSaleReceipt(
      completedSaleForReceipt(paid),
      receiptStoreOf(currentSeller),
      receiptOrderOf(current),
      context(),
    )?.then((outcome) => {
      if (outcome !== 'skipped') setProvisionalPrinted(provisional);
    });
  }, [paid, context]);

  useEffect(() => {
    if (!kiosk) return;
    const timer = setTimeout(startNewSale, KIOSK_AFTER_SALE_MS);
    return () => {
      clearTimeout(timer);
    };
  }, [kiosk]);

  const copyLink = async () => {
    try {
      await navigator.clipboard.writeText(result.receiptUrl);
      markLinkCopied();
    } catch {
      // No clipboard (permission, insecure page): the link itself is the next best thing.
      window.open(result.receiptUrl, '_blank', 'noopener');
    }
  };

  return (
    <section className="pos-done" aria-label="Sale complete">
      <CheckCircle2 className="pos-done__icon" aria-hidden="true" />
      <p className="pos-done__total">{fmtMoney(Math.round(result.total * 100))}</p>
      <p className="pos-done__number">Sale {shownOrderNumber(result, row)}</p>
      {paid.changeCents !== null && (
        <div className="pos-done__change">
          <span className="pos-pay__kicker">CHANGE</span>
          <span className="pos-done__change-amount">{fmtMoney(paid.changeCents)}</span>
        </div>
      )}
      {result.mpesaReceipt !== null && result.mpesaReceipt !== '' && (
        <p className="pos-done__mpesa">M-Pesa {result.mpesaReceipt}</p>
      )}
      <p className="pos-done__note" role="status">
        {completedSaleNote(result, paid.offline, recordState)}
      </p>
      <div className="pos-done__actions">
        {provisionalPrinted && recordState.cuNumber !== '' && (
          <Button variant="primary" size="lg" disabled={printState === 'printing'} onClick={print}>
            Print fiscal receipt
          </Button>
        )}
        <Button size="lg" disabled={printState === 'printing'} onClick={print}>
          {printState === 'printing'
            ? 'Printing…'
            : printState === 'done'
              ? 'Printed'
              : 'Print receipt'}
        </Button>
        {!kiosk && result.receiptUrl !== '' && (
          <Button
            size="lg"
            onClick={() => {
              void copyLink();
            }}
          >
            {linkCopied ? 'Link copied' : 'Copy receipt link'}
          </Button>
        )}
      </div>
      {kiosk && <p className="pos-done__next">Next customer in a few seconds…</p>}
      <Button variant="primary" size="till" fullWidth onClick={startNewSale}>
        {kiosk ? 'Done' : 'New sale'}
      </Button>
    </section>
  );
}
