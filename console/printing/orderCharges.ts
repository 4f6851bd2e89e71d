/**
 * The figures between an order's subtotal and its total, as every receipt and document
 * prints them: the discount, each named charge (delivery, the M-Pesa or card fee, a
 * tip), the tax, and whether that tax is added to the total or already inside the
 * prices. Paper shows subtotal − discount + charges (+ tax when added) = total; the
 * printers name any rest they cannot explain instead of leaving a silent gap.
 */
import { toCents } from '../core/money';
import { isRecord } from '../core/json';
import { paymentMethodKey } from './paymentMethods';

type Maybe<T> = T | null | undefined;

/** The seller profile's tax setting, as the seller set it in the payment settings. */
export interface TaxSetting {
  enabled?: Maybe<boolean>;
  /** A percentage: 16 means 16 %. */
  rate?: Maybe<number>;
  /** "VAT" unless the seller named it otherwise. */
  name?: Maybe<string>;
  /** Product prices already hold the tax; it is shown, never added. */
  prices_include?: Maybe<boolean>;
}

/** The order fields the figures come from; stored orders may hold anything in them. */
export interface ChargeFields {
  subtotal?: unknown;
  discount?: unknown;
  shipping_cost?: unknown;
  service_fee?: unknown;
  tip?: unknown;
  tax?: unknown;
  tax_rate?: unknown;
  total?: unknown;
  credit_applied?: unknown;
  items?: unknown;
  payment?: unknown;
}

export type ChargeKey = 'delivery' | 'mpesa_fee' | 'card_fee' | 'service_fee' | 'tip';

export interface Charge {
  key: ChargeKey;
  amount: number;
}

export interface TaxFigure {
  amount: number;
  /** Inside the prices (shown under the total) rather than added to it. */
  included: boolean;
  /** The percentage, or null when neither the order nor the setting says. */
  rate: number | null;
  /** The tax's name; meaningful with a rate. */
  name: string;
}

export interface OrderCharges {
  /** Each figure is null when it is absent or zero, so that it prints no line. */
  subtotal: number | null;
  /** Money taken off, positive whichever sign the order stored it with. */
  discount: number | null;
  /** In print order: delivery, the payment's fee, tip. */
  charges: Charge[];
  tax: TaxFigure | null;
  total: number | null;
}

const DEFAULT_TAX_NAME = 'VAT';

function figure(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) ? value : null;
}

function shown(value: unknown): number | null {
  const amount = figure(value);
  return amount === null || amount === 0 ? null : amount;
}

function positiveRate(value: unknown): number | null {
  const rate = figure(value);
  return rate !== null && rate > 0 ? rate : null;
}

/**
 * The store credit taken off after the tax (an invoice's), positive whichever sign it was
 * stored with; null when there is none. It settles part of the bill, so it is no charge.
 */
export function creditApplied(order: ChargeFields): number | null {
  const credit = shown(order.credit_applied);
  return credit === null ? null : Math.abs(credit);
}

/** The tax setting when the value is one; fields of the wrong type are left out. */
export function taxSettingOf(value: unknown): TaxSetting | null {
  if (!isRecord(value)) return null;
  const setting: TaxSetting = {};
  if (typeof value.enabled === 'boolean') setting.enabled = value.enabled;
  const rate = figure(value.rate);
  if (rate !== null) setting.rate = rate;
  if (typeof value.name === 'string') setting.name = value.name;
  if (typeof value.prices_include === 'boolean') setting.prices_include = value.prices_include;
  return setting;
}

function itemRecords(items: unknown): Record<string, unknown>[] {
  return Array.isArray(items) ? (items as unknown[]).filter(isRecord) : [];
}

/** The lines' value, for orders stored without a subtotal. */
function itemsSum(items: unknown): number {
  return itemRecords(items).reduce(
    (sum, item) => sum + (figure(item.price) ?? 0) * (figure(item.quantity) ?? 1),
    0,
  );
}

/** The order's tax, else the sum of its lines' tax when only they carry it. */
function taxAmount(order: ChargeFields): number | null {
  const stored = figure(order.tax);
  if (stored !== null) return stored === 0 ? null : stored;
  const lines = itemRecords(order.items)
    .map((item) => figure(item.tax))
    .filter((value): value is number => value !== null);
  if (lines.length === 0) return null;
  return shown(lines.reduce((sum, value) => sum + value, 0));
}

function feeKey(payment: unknown): ChargeKey {
  const method = isRecord(payment) && typeof payment.method === 'string' ? payment.method : '';
  const key = paymentMethodKey(method);
  if (key === 'mpesa') return 'mpesa_fee';
  if (key === 'card') return 'card_fee';
  return 'service_fee';
}

const sameCents = (left: number, right: number) => toCents(left) === toCents(right);

/**
 * Whether the tax is inside the prices. The order's own figures decide when they add up
 * one way: the setting may have changed since the order was placed. Only figures that
 * add up neither way fall back on the setting, and without one the tax is added. Store
 * credit came off after the tax, so it is put back before the figures are compared.
 */
function taxIncluded(
  order: ChargeFields,
  tax: number,
  withoutTax: number,
  credit: number,
  setting: TaxSetting | null,
): boolean {
  const stored = figure(order.total);
  if (stored !== null) {
    const total = stored + credit;
    if (sameCents(withoutTax, total)) return true;
    if (sameCents(withoutTax + tax, total)) return false;
  }
  return setting?.prices_include === true;
}

/** The order's figures between subtotal and total, with the tax placed and named. */
export function orderCharges(order: ChargeFields, taxSettingValue?: unknown): OrderCharges {
  const setting = taxSettingOf(taxSettingValue);
  const discountFigure = shown(order.discount);
  const discount = discountFigure === null ? null : Math.abs(discountFigure);
  const charges: Charge[] = [];
  const add = (key: ChargeKey, value: unknown) => {
    const amount = shown(value);
    if (amount !== null) charges.push({ key, amount });
  };
  add('delivery', order.shipping_cost);
  add(feeKey(order.payment), order.service_fee);
  add('tip', order.tip);

  const subtotal = shown(order.subtotal);
  const credit = creditApplied(order);
  const amount = taxAmount(order);
  let tax: TaxFigure | null = null;
  if (amount !== null) {
    const base = figure(order.subtotal) ?? itemsSum(order.items);
    const withoutTax =
      base - (discount ?? 0) + charges.reduce((sum, charge) => sum + charge.amount, 0);
    const settingRate = setting?.enabled === true ? positiveRate(setting.rate) : null;
    const name = setting?.name?.trim() ?? '';
    tax = {
      amount,
      included: taxIncluded(order, amount, withoutTax, credit ?? 0, setting),
      rate: positiveRate(order.tax_rate) ?? settingRate,
      name: name === '' ? DEFAULT_TAX_NAME : name,
    };
  }
  // A total that credit brought down to nothing is still the amount due, and prints.
  const total = credit === null ? shown(order.total) : figure(order.total);
  return { subtotal, discount, charges, tax, total };
}

/** "16", "16.5": the rate as a percentage figure, at most two decimals. */
export function rateText(rate: number): string {
  return String(Number(rate.toFixed(2)));
}

/**
 * The tax line's label: "VAT 16 %", "VAT 16 % incl." (the included word in the paper's
 * language), or the plain word for tax when no rate is known.
 */
export function taxLabel(tax: TaxFigure, plainWord: string, includedWord: string): string {
  const head = tax.rate === null ? plainWord : `${tax.name} ${rateText(tax.rate)} %`;
  return tax.included ? `${head} ${includedWord}` : head;
}

/**
 * What the printed total holds beyond the printed lines (negative when it holds less),
 * or null when they add up to the cent. `printed` are the signed amounts on paper
 * between the top line and the total: the subtotal, minus the discount, each charge.
 */
export function unexplainedAmount(total: number, printed: readonly number[]): number | null {
  const printedCents = printed.reduce((sum, value) => sum + toCents(value), 0);
  const rest = toCents(total) - printedCents;
  return rest === 0 ? null : rest / 100;
}
