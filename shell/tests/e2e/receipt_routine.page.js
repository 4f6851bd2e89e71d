// Runs inside the shell's page, bundled by the test from the console's own printing
// modules: the printer store reads "pos_printer_config" as the till does on entry, and
// the receipt print routine prints through the page's bridge to the shell, or through
// the page's hidden print frame when it falls back to the print dialog.
import { usePrinterStore } from '../../../console/printing/printerStore';
import { printSaleReceipt } from '../../../console/printing/receiptPrint';

/** Prints a completed sale's receipt with the stored profile; reports what the seller would see. */
export async function printReceiptWithStoredProfile(sale, store) {
  usePrinterStore.getState().hydrate();
  const { profile } = usePrinterStore.getState();
  const states = [];
  const messages = [];
  const outcome = await printSaleReceipt(sale, store, null, {
    profile,
    onState: (state) => states.push(state),
    showMessage: (text) => messages.push(text),
  });
  return { outcome, states, messages, profile };
}
