import { describe, expect, it } from 'vitest';
import {
  DEFAULT_CARD_RATE,
  feeRatePercent,
  sellerTenderSettings,
  tenderAmounts,
  tenderPrices,
  type SellerTenderSettings,
  mpesaTileCents,
} from './tenderAmounts';
import { cartLine as line } from '../cartLineFixture';

const CARDS_ON: SellerTenderSettings = {
  passFeesToBuyer: true,
  splitPayments: true,
  cardRate: DEFAULT_CARD_RATE,
};

describe('tenderPrices', () => {
  it.each<[string, Partial<SellerTenderSettings>, number, number, number]>([
    // case, settings over CARDS_ON, net (cents), card fee, M-Pesa fee (cents)
    ['no card payments set up: no card fee', { splitPayments: false }, 18_500, 0, 300],
    ['185 at 2.9%: 5.365 gives 5', {}, 18_500, 500, 300],
    ['500 at 2.9%: the exact half 14.5 rounds up', {}, 50_000, 1_500, 800],
    ['17.24 at 2.9%: 0.49996 stays 0', {}, 1_724, 0, 0],
    ['17.25 at 2.9%: 0.50025 gives 1', {}, 1_725, 100, 0],
    ['20 at 2.9%: a card fee where M-Pesa has none', {}, 2_000, 100, 0],
    ['the seller keeps fees off the buyer', { passFeesToBuyer: false }, 18_500, 0, 0],
    ["the seller's own rate: 100 at 3.5% is 3.5, up to 4", { cardRate: 0.035 }, 10_000, 400, 200],
    ['a rate of nothing', { cardRate: 0 }, 10_000, 0, 200],
    ['nothing to pay', {}, 0, 0, 0],
    ['less than nothing', {}, -500, 0, 0],
  ])('%s', (_case, over, net, cardFee, mpesaFee) => {
    const settings = { ...CARDS_ON, ...over };
    expect(tenderPrices(net, settings)).toEqual({
      mpesaFeeCents: mpesaFee,
      mpesaTotalCents: net + mpesaFee,
      cardFeeCents: cardFee,
      cardTotalCents: net + cardFee,
      cardRate: settings.cardRate,
    });
  });

  it('works the fees out on the total after the discount', () => {
    // 2 × 150 less 10%: 270; 2.9% of it is 7.83, 8 shillings; 1.5% is 4.05, 4.
    const amounts = tenderAmounts([line('a', 150, 2)], { mode: 'percent', value: 10 }, CARDS_ON);
    expect(amounts).toMatchObject({
      subtotalCents: 30_000,
      discountCents: 3_000,
      netCents: 27_000,
      cardFeeCents: 800,
      cardTotalCents: 27_800,
      mpesaFeeCents: 400,
      mpesaTotalCents: 27_400,
    });
    expect(tenderPrices(amounts.netCents, CARDS_ON)).toMatchObject({
      cardTotalCents: amounts.cardTotalCents,
      mpesaTotalCents: amounts.mpesaTotalCents,
    });
  });
});

describe('sellerTenderSettings', () => {
  it.each<[string, unknown, SellerTenderSettings]>([
    [
      'no seller',
      null,
      { passFeesToBuyer: true, splitPayments: false, cardRate: DEFAULT_CARD_RATE },
    ],
    [
      'card payments set up at its own rate',
      { split_payments: true, transaction_fee_rates: { card: 0.035 } },
      { passFeesToBuyer: true, splitPayments: true, cardRate: 0.035 },
    ],
    [
      'fees kept off the buyer',
      { pass_fees_to_buyer: false, split_payments: true },
      { passFeesToBuyer: false, splitPayments: true, cardRate: DEFAULT_CARD_RATE },
    ],
    [
      'settings of the wrong kind',
      {
        pass_fees_to_buyer: null,
        split_payments: 'true',
        transaction_fee_rates: { card: '0.05' },
      },
      { passFeesToBuyer: true, splitPayments: false, cardRate: DEFAULT_CARD_RATE },
    ],
    [
      'a negative rate',
      { split_payments: true, transaction_fee_rates: { card: -0.01 } },
      { passFeesToBuyer: true, splitPayments: true, cardRate: DEFAULT_CARD_RATE },
    ],
  ])('reads %s', (_case, seller, expected) => {
    expect(sellerTenderSettings(seller)).toEqual(expected);
  });
});

describe('feeRatePercent', () => {
  it.each([
    [0.029, '2.9'],
    [0.015, '1.5'],
    [0.035, '3.5'],
    [0.02, '2.0'],
    [0, '0.0'],
  ])('shows %f as %s', (rate, text) => {
    expect(feeRatePercent(rate)).toBe(text);
  });
});

describe('the M-Pesa tile', () => {
  it.each([
    ['online, with the prompt and its fee', false, 36_500],
    ['offline, recorded by hand for the net', true, 36_000],
  ])('shows %s', (_case, offline, cents) => {
    expect(mpesaTileCents({ netCents: 36_000, mpesaTotalCents: 36_500 }, offline)).toBe(cents);
  });
});
