import { describe, expect, it } from 'vitest';
import { paymentMethodName, paymentWording } from './paymentMethods';

describe('payment method names on paper', () => {
  it.each<[unknown, string]>([
    ['mpesa', 'M-Pesa'],
    ['M-PESA', 'M-Pesa'],
    ['m_pesa', 'M-Pesa'],
    ['cash', 'Cash'],
    ['CASH', 'Cash'],
    ['card', 'Card'],
    ['cod', 'Cash on delivery'],
    ['cash_on_delivery', 'Cash on delivery'],
    ['Cash on delivery', 'Cash on delivery'],
    ['bank_transfer', 'Bank transfer'],
    ['whatsapp', 'WhatsApp'],
    ['gift_card', 'Gift card'],
    ['store_credit', 'Store credit'],
    // A method the table does not know keeps the seller's word, tidied.
    ['cheque_deposit', 'Cheque deposit'],
    ['  paypal ', 'Paypal'],
    ['', ''],
    ['   ', ''],
    [null, ''],
    [42, ''],
  ])('%j prints as %j', (method, name) => {
    expect(paymentMethodName(method)).toBe(name);
  });
});

describe('what a document may say about the payment', () => {
  it.each<[unknown, string]>([
    ['paid', 'paid_via'],
    [' PAID ', 'paid_via'],
    ['refunded', 'refunded_via'],
    ['partially_refunded', 'refunded_via'],
    ['pending', 'to_pay_via'],
    ['failed', 'to_pay_via'],
    [undefined, 'to_pay_via'],
  ])('a payment %j reads %s', (status, wording) => {
    expect(paymentWording(status)).toBe(wording);
  });
});
