/**
 * The customer receipt as an ESC/POS byte stream. Pure: the only outside input is the
 * clock, used when the order carries no time of its own.
 */
import { now as clockNow } from '../core/platform/clock';
import {
  ALIGN_CENTRE,
  ALIGN_LEFT,
  BOLD_OFF,
  BOLD_ON,
  ByteAssembler,
  CUT,
  DRAWER_KICK,
  INITIALISE,
  LF,
  qrBlock,
  SIZE_DOUBLE,
  SIZE_NORMAL,
  textBytes,
} from './escpos';
import { centredLine, lineWidth, money, pair, receiptDate, rule, wrap } from './receiptText';
import {
  orderItems,
  present,
  type ReceiptOptions,
  type ReceiptOrder,
  type ReceiptStore,
} from './receiptTypes';
import { orderCharges, taxLabel, unexplainedAmount, type ChargeKey } from './orderCharges';
import { paymentMethodName } from './paymentMethods';
import { settlementRows } from './settlementRows';

/** What each charge between subtotal and total is called on the roll. */
const CHARGE_LABELS: Record<ChargeKey, string> = {
  delivery: 'Delivery',
  mpesa_fee: 'M-Pesa fee',
  card_fee: 'Card fee',
  service_fee: 'Service fee',
  tip: 'Tip',
};

const systemNow = () => new Date(clockNow());

function orderReference(order: ReceiptOrder): string {
  const number = order.order_number;
  if (typeof number === 'number' && Number.isFinite(number)) return String(number);
  if (typeof number === 'string' && number !== '') return number;
  return (order._id ?? '').slice(-8).toUpperCase();
}

function customerName(order: ReceiptOrder): string {
  const customer = order.customer;
  if (customer !== null && customer !== undefined && present(customer.first_name)) {
    return [customer.first_name, customer.last_name].filter(present).join(' ');
  }
  return order.shipping_address?.full_name ?? '';
}

/** Builds the receipt's bytes for the given paper width, drawer and copy options. */
export function encodeReceipt(
  order: ReceiptOrder,
  store: ReceiptStore,
  options: ReceiptOptions = {},
  now: () => Date = systemNow,
): Uint8Array {
  const width = lineWidth(options.paperWidth ?? 80);
  const currency = [order.currency, store.currency].find(present) ?? 'KES';
  const amount = (value: number | null | undefined) => money(value, currency);
  const out = new ByteAssembler();

  out.push(INITIALISE);

  if (options.merchantCopy === true) {
    out.push(ALIGN_CENTRE, BOLD_ON);
    out.line('** MERCHANT COPY **').line('keep for records');
    out.push(BOLD_OFF).line(rule(width));
  }
  if (options.copy === true) {
    out.push(ALIGN_CENTRE, BOLD_ON);
    out.line('** COPY **').line('reprint of the original receipt');
    out.push(BOLD_OFF).line(rule(width));
  }

  out.push(ALIGN_CENTRE, SIZE_DOUBLE, BOLD_ON);
  out.line(present(store.store_name) ? store.store_name : 'Receipt');
  out.push(BOLD_OFF, SIZE_NORMAL);
  const taxLine = present(store.tax_id) ? `KRA PIN: ${store.tax_id}` : null;
  for (const contact of [store.phone, store.business_email, taxLine]) {
    if (present(contact)) out.line(centredLine(contact, width));
  }
  out.push([LF], ALIGN_LEFT);

  out
    .push(BOLD_ON)
    .line(pair('Order', orderReference(order), width))
    .push(BOLD_OFF);
  out.line(pair('Date', receiptDate(order.created_at, now), width));
  const name = customerName(order);
  if (name !== '') out.line(pair('Customer', name, width));
  const method = paymentMethodName(order.payment?.method);
  if (method !== '') out.line(pair('Payment', method, width));
  // The M-Pesa confirmation code, unless the receipt's note already carries it.
  const mpesaCode = order.payment?.mpesa_receipt;
  if (present(mpesaCode) && !(order.notes ?? '').includes(mpesaCode)) {
    out.line(pair('M-Pesa ref', mpesaCode, width));
  }
  out.line(rule(width));

  for (const item of orderItems(order)) {
    for (const line of wrap(present(item.title) ? item.title : 'Item', width)) out.line(line);
    const variant = [item.variant_title, item.variant_name].find(present);
    if (variant !== undefined) for (const line of wrap(variant, width)) out.line(line);
    const quantity = item.quantity ?? 1;
    const price = item.price ?? 0;
    out.line(pair(`  ${quantity} x ${amount(price)}`, amount(quantity * price), width));
  }
  out.line(rule(width));

  const figures = orderCharges(order, store.tax);
  const printed: number[] = [];
  if (figures.subtotal !== null) {
    out.line(pair('Subtotal', amount(figures.subtotal), width));
    printed.push(figures.subtotal);
  }
  if (figures.discount !== null) {
    out.line(pair('Discount', `-${amount(figures.discount)}`, width));
    printed.push(-figures.discount);
  }
  for (const charge of figures.charges) {
    out.line(pair(CHARGE_LABELS[charge.key], amount(charge.amount), width));
    printed.push(charge.amount);
  }
  const { tax } = figures;
  if (tax !== null && !tax.included) {
    out.line(pair(taxLabel(tax, 'Tax', 'incl.'), amount(tax.amount), width));
    printed.push(tax.amount);
  }
  // A stored order whose figures do not add up gets a line for the rest, never a gap.
  const total = order.total;
  if (figures.subtotal !== null && typeof total === 'number' && Number.isFinite(total)) {
    const rest = unexplainedAmount(total, printed);
    if (rest !== null && rest > 0) out.line(pair('Other charges', amount(rest), width));
    if (rest !== null && rest < 0) out.line(pair('Adjustment', `-${amount(-rest)}`, width));
  }

  // Double-width characters take two columns each, so the line holds half as many.
  out.push(BOLD_ON, SIZE_DOUBLE);
  out.line(pair('TOTAL', amount(order.total), Math.floor(width / 2)));
  out.push(SIZE_NORMAL, BOLD_OFF);
  // Tax inside the prices is part of the total, so it is shown under it, not added.
  if (tax?.included === true) {
    out.line(pair(taxLabel(tax, 'Tax', 'incl.'), amount(tax.amount), width));
  }
  for (const row of settlementRows(order)) {
    const value = row.kind === 'money' ? amount(row.amount) : row.text;
    out.line(pair(row.label, value, width));
  }

  const qrUrl = [order.etims_qr_url, options.fallbackQrUrl].find(present);
  if (qrUrl !== undefined) {
    out.push([LF], ALIGN_CENTRE);
    out.push(...qrBlock(textBytes(qrUrl), width === 32 ? 4 : 6));
    out.push([LF]);
    const cuNumber = order.etims_cu_number;
    out.line(centredLine(present(cuNumber) ? `eTIMS: ${cuNumber}` : 'eTIMS: pending', width));
  }

  out.push([LF], ALIGN_CENTRE).line(centredLine('Thank you!', width));
  if (present(order.notes)) {
    for (const line of wrap(order.notes, width)) out.line(centredLine(line, width));
  }

  if (options.openDrawer === true && options.merchantCopy !== true && options.copy !== true) {
    out.push(DRAWER_KICK);
  }
  out.push(CUT);
  return out.toBytes();
}
