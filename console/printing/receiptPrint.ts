/**
 * The receipt print routine the till runs for a completed sale: silent ESC/POS printing
 * when a printer is ready, and the print dialog whenever it is not or the printer
 * cannot be reached, so a receipt is never lost.
 */
import { roundMoney } from '../core/money';
import { receiptRedirectUrl } from '../core/outbox/offlineOrder';
import { nowIso } from '../core/platform/clock';
import { pagePrintHost, silentPrintHost, type PrintHost } from './printHost';
import { printerReady, printerTarget } from './printerStatus';
import type { PrinterProfile } from './printerProfile';
import {
  printReceiptInDialog,
  receiptPrintDocument,
  templateReceiptHtml,
  withCopyBanner,
  type HtmlDocumentPrinter,
  type ReceiptHtmlRenderer,
} from './receiptDialog';
import {
  orderItems,
  present,
  type ReceiptItem,
  type ReceiptOrder,
  type ReceiptStore,
} from './receiptTypes';
import { taxSettingOf } from './orderCharges';
import { failureMessage, PRINTER_NOT_RESPONDING, sendReceipt } from './printRoute';
import { cashAmount } from './settlementRows';

export type ReceiptPrintState = 'idle' | 'printing' | 'done';

export interface SaleReceiptLine {
  title: string;
  variant_name?: string | null;
  quantity: number;
  price: number;
}

/** What the payment sheet knows about a sale it has just completed. */
export interface CompletedSale {
  orderId: string;
  orderNumber: string;
  /** Empty for sales the backend recorded directly. */
  clientUuid: string;
  total: number;
  subtotal: number;
  /** The resolved cart discount in shillings. */
  discount: number;
  lines: readonly SaleReceiptLine[];
  customer?: { name?: string | null } | null;
  /** "cash", "mpesa" or "card". */
  tender?: string | null;
  mpesaReceipt?: string | null;
  note?: string | null;
  /** Cash the customer handed over, in shillings; cash sales only. */
  tendered?: number | null;
  /** Cash handed back, in shillings; cash sales only. */
  change?: number | null;
  /** The signed-in user's display name. */
  cashier?: string | null;
  /** The sale's tax in shillings, when the till worked it out. */
  tax?: number | null;
}

export interface ReceiptPrintContext {
  profile: PrinterProfile;
  host?: PrintHost;
  /** In kiosk mode the customer never sees printer trouble; the dialog just opens. */
  kiosk?: boolean;
  onState?: (state: ReceiptPrintState) => void;
  showMessage?: (text: string) => void;
  renderReceiptHtml?: ReceiptHtmlRenderer;
  /** A past sale printed again: marked as a copy, no drawer, no merchant copy. */
  reprint?: boolean;
  printHtml?: HtmlDocumentPrinter;
  now?: () => string;
}

export type ReceiptPrintOutcome = 'skipped' | 'silent' | 'dialog';

function isCash(tender: string | null | undefined): boolean {
  return !present(tender) || tender.toLowerCase() === 'cash';
}

type Settlement = Pick<ReceiptOrder, 'cash_tendered' | 'change_due' | 'cashier_name'>;

/**
 * How the sale was settled at the till, which only the till knows: the server's copy of
 * the order never has it, so a reprint after sync takes it from the sale. Cash figures
 * belong to cash sales alone. Fields without a value are left out.
 */
function saleSettlement(sale: CompletedSale, server: Settlement | null): Settlement {
  const cash = isCash(sale.tender);
  const tendered = cash ? cashAmount(sale.tendered ?? server?.cash_tendered) : null;
  const change = cash ? cashAmount(sale.change ?? server?.change_due) : null;
  const cashier = present(sale.cashier) ? sale.cashier : server?.cashier_name;
  return {
    ...(tendered === null ? {} : { cash_tendered: tendered }),
    ...(change === null ? {} : { change_due: change }),
    ...(present(cashier) ? { cashier_name: cashier } : {}),
  };
}

/**
 * The tax of a sale printed before the backend's copy exists: the till's own figure,
 * inside the prices or on top of them as the shop's setting says. Without that figure
 * none is guessed from the total: lines of other tax classes (zero-rated, exempt) would
 * make a guess wrong, and the reprint from the backend's copy names the VAT.
 */
function saleTax(
  sale: CompletedSale,
  store: ReceiptStore,
): { amount: number; included: boolean } | null {
  if (typeof sale.tax !== 'number' || !Number.isFinite(sale.tax) || sale.tax <= 0) return null;
  return { amount: sale.tax, included: taxSettingOf(store.tax)?.prices_include === true };
}

/**
 * The order a receipt prints: the server's copy when it has its item list (it carries
 * the eTIMS fields), else one built from the sale as the till recorded it.
 */
export function saleReceiptOrder(
  sale: CompletedSale,
  store: ReceiptStore,
  serverOrder: ReceiptOrder | null | undefined,
  now: () => string = nowIso,
): ReceiptOrder {
  if (serverOrder && Array.isArray(serverOrder.items)) {
    // The server's own settlement fields, if it ever has any, give way to the sale's.
    const { cash_tendered, change_due, cashier_name, ...serverRest } = serverOrder;
    return {
      ...serverRest,
      items: orderItems(serverOrder).map((item): ReceiptItem =>
        present(item.variant_title) ? item : { ...item, variant_title: item.variant_name },
      ),
      ...saleSettlement(sale, { cash_tendered, change_due, cashier_name }),
    };
  }
  const customerName = sale.customer?.name ?? '';
  const tax = saleTax(sale, store);
  const addedTax = tax === null || tax.included ? 0 : tax.amount;
  return {
    _id: sale.orderId,
    order_number: sale.orderNumber,
    currency: present(store.currency) ? store.currency : 'KES',
    subtotal: sale.subtotal,
    discount: sale.discount,
    ...(tax === null ? {} : { tax: tax.amount }),
    // Whatever the total holds beyond the discounted lines and added tax is a fee the
    // buyer paid.
    service_fee: roundMoney(Math.max(0, sale.total - (sale.subtotal - sale.discount) - addedTax)),
    total: sale.total,
    items: sale.lines.map((line) => ({
      title: line.title,
      variant_title: line.variant_name ?? null,
      quantity: line.quantity,
      price: line.price,
    })),
    ...(sale.customer ? { customer: { first_name: customerName } } : {}),
    shipping_address: { full_name: present(customerName) ? customerName : 'Walk-in customer' },
    payment: { status: 'paid', method: present(sale.tender) ? sale.tender : 'cash' },
    client_uuid: sale.clientUuid,
    etims_sync_status: 'pending',
    notes: present(sale.mpesaReceipt) ? `M-Pesa ${sale.mpesaReceipt}` : (sale.note ?? null),
    created_at: now(),
    ...saleSettlement(sale, null),
  };
}

async function silentPrint(
  order: ReceiptOrder,
  store: ReceiptStore,
  sale: CompletedSale,
  profile: PrinterProfile,
  host: PrintHost,
  reprint: boolean,
): Promise<void> {
  const fallbackQrUrl = present(sale.clientUuid) ? receiptRedirectUrl(sale.clientUuid) : null;
  if (reprint) {
    await sendReceipt(
      order,
      store,
      profile,
      { fallbackQrUrl, openDrawer: false, copy: true },
      host,
    );
    return;
  }
  // Only a cash sale opens the drawer, and then only if the profile says so.
  const openDrawer = isCash(sale.tender) ? undefined : false;
  await sendReceipt(order, store, profile, { fallbackQrUrl, openDrawer }, host);
  if (!profile.printMerchantCopy) return;
  try {
    await sendReceipt(
      order,
      store,
      profile,
      { fallbackQrUrl, openDrawer: false, merchantCopy: true },
      host,
    );
  } catch (error) {
    // The customer has a receipt; a missing merchant copy is not worth stopping the till.
    console.warn('[printing] Merchant copy failed', error);
  }
}

/** Prints the receipt of a completed sale; without a sale or a store it does nothing. */
export async function printSaleReceipt(
  sale: CompletedSale | null | undefined,
  store: ReceiptStore | null | undefined,
  serverOrder: ReceiptOrder | null | undefined,
  context: ReceiptPrintContext,
): Promise<ReceiptPrintOutcome> {
  if (!sale || !store) return 'skipped';
  const { profile } = context;
  const host = context.host ?? pagePrintHost();
  const order = saleReceiptOrder(sale, store, serverOrder, context.now);

  if (silentPrintHost(host.kind) && printerReady(profile, host)) {
    context.onState?.('printing');
    try {
      await silentPrint(order, store, sale, profile, host, context.reprint === true);
      context.onState?.('done');
      return 'silent';
    } catch (error) {
      console.warn('[printing] Silent print failed', error);
      context.onState?.('idle');
      if (context.kiosk !== true) {
        // A printer that took the connection but never the job was reached: it is hung.
        const problem = failureMessage(error).startsWith(PRINTER_NOT_RESPONDING)
          ? 'Printer not responding'
          : 'Could not reach printer';
        context.showMessage?.(
          `${problem} (${printerTarget(profile)}). Opened print dialog instead.`,
        );
      }
    }
  }

  try {
    const render = context.renderReceiptHtml ?? templateReceiptHtml;
    const rendered = render(order, store);
    const html =
      context.reprint === true
        ? receiptPrintDocument(withCopyBanner(rendered), profile.paperWidth, false)
        : receiptPrintDocument(rendered, profile.paperWidth, profile.printMerchantCopy);
    const printHtml = context.printHtml ?? printReceiptInDialog;
    await printHtml(html, `Receipt ${String(order.order_number ?? '')}`);
  } catch (error) {
    console.warn('[printing] Print failed', error);
  }
  return 'dialog';
}

/**
 * Runs the routine by itself when a sale completes, at most once per order id, so a
 * repeated completion notice for the same order does not print a second receipt.
 */
export function createReceiptAutoPrinter(
  print: typeof printSaleReceipt = printSaleReceipt,
): (
  sale: CompletedSale,
  store: ReceiptStore | null | undefined,
  serverOrder: ReceiptOrder | null | undefined,
  context: ReceiptPrintContext,
) => Promise<ReceiptPrintOutcome> | null {
  const printed = new Set<string>();
  return (sale, store, serverOrder, context) => {
    const { profile } = context;
    if (!store || !profile.enabled || !profile.autoPrintOnSale) return null;
    if (printed.has(sale.orderId)) return null;
    printed.add(sale.orderId);
    return print(sale, store, serverOrder, context);
  };
}

/** The page's automatic printer: one record of printed order ids per page load. */
export const autoPrintSaleReceipt = createReceiptAutoPrinter();
