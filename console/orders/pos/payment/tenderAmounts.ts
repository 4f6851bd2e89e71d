/**
 * What the buyer pays by each tender, in whole cents: the one rule that the cart's price
 * preview and the payment sheet both read, and the one the backend charges by. The card
 * fee follows the seller's own card rate and applies only when card payments are set up.
 */
import type { CartLine } from '../cart';
import { cardFeeFor, cartTotals, mpesaFeeFor, type CartDiscount } from '../cartTotals';

/** The card rate when the seller's `transaction_fee_rates` has no `card` entry. */
export const DEFAULT_CARD_RATE = 0.029;

export interface SellerTenderSettings {
  passFeesToBuyer: boolean;
  /** True when card payments are set up. */
  splitPayments: boolean;
  /** A fraction, e.g. 0.029. */
  cardRate: number;
}

function record(value: unknown): Record<string, unknown> {
  return typeof value === 'object' && value !== null ? (value as Record<string, unknown>) : {};
}

/** The seller record's fee settings; absent `pass_fees_to_buyer` means true. */
export function sellerTenderSettings(seller: unknown): SellerTenderSettings {
  const fields = record(seller);
  const card = record(fields.transaction_fee_rates).card;
  return {
    passFeesToBuyer: fields.pass_fees_to_buyer !== false,
    splitPayments: fields.split_payments === true,
    cardRate:
      typeof card === 'number' && Number.isFinite(card) && card >= 0 ? card : DEFAULT_CARD_RATE,
  };
}

/** The fee and the price of each tender that may carry one, on a net amount. */
export interface TenderPrices {
  mpesaFeeCents: number;
  mpesaTotalCents: number;
  cardFeeCents: number;
  cardTotalCents: number;
  cardRate: number;
}

/**
 * What the buyer pays by M-Pesa and by card on `netCents` (the total after the discount):
 * each fee in whole shillings, halves up, and none when the seller keeps fees off the
 * buyer; the card fee only when card payments are set up.
 */
export function tenderPrices(netCents: number, settings: SellerTenderSettings): TenderPrices {
  const mpesaFeeCents = mpesaFeeFor(netCents, settings.passFeesToBuyer);
  const cardFeeCents = settings.splitPayments
    ? cardFeeFor(netCents, settings.passFeesToBuyer, settings.cardRate)
    : 0;
  return {
    mpesaFeeCents,
    mpesaTotalCents: netCents + mpesaFeeCents,
    cardFeeCents,
    cardTotalCents: netCents + cardFeeCents,
    cardRate: settings.cardRate,
  };
}

/** A fee rate as its labels show it: percent to one decimal, 0.029 as "2.9". */
export function feeRatePercent(rate: number): string {
  return (rate * 100).toFixed(1);
}

export interface TenderAmounts extends TenderPrices {
  subtotalCents: number;
  discountCents: number;
  /** Subtotal less discount: what cash and a hand-recorded M-Pesa sale take. */
  netCents: number;
}

export function tenderAmounts(
  lines: readonly CartLine[],
  discount: CartDiscount | null,
  settings: SellerTenderSettings,
): TenderAmounts {
  const { subtotalCents, discountCents, totalCents: netCents } = cartTotals(lines, discount);
  return { subtotalCents, discountCents, netCents, ...tenderPrices(netCents, settings) };
}

/**
 * The amount on the M-Pesa tile: offline the payment is recorded by hand for the net, with
 * no prompt and so no fee, and the tile says what the button records.
 */
export function mpesaTileCents(
  amounts: Pick<TenderAmounts, 'netCents' | 'mpesaTotalCents'>,
  offline: boolean,
): number {
  return offline ? amounts.netCents : amounts.mpesaTotalCents;
}
