/**
 * A counter sale recorded through the outbox: the cart turned into what
 * `createOfflineOrder` takes. The order's amounts are worked out there, from the lines
 * and the resolved discount, so the till and the order row share one set of totals.
 */
import type { OfflineOrderInput, OfflineOrderItemInput } from '../../core/outbox/offlineOrder';
import type { CartLine } from './cart';
import { cartTotals, clampPercent, type CartDiscount } from './cartTotals';

/** The customer attached to a sale; `_id` is absent for a name typed for this sale only. */
export interface SaleCustomer {
  _id?: string;
  name: string;
  email?: string;
  phone?: string;
  kra_pin?: string;
}

export interface TillBranch {
  id: string;
  name: string;
}

export interface CounterSale {
  sellerId: string;
  lines: readonly CartLine[];
  customer: SaleCustomer | null;
  discount: CartDiscount | null;
  note: string;
  /** Cash, or M-Pesa recorded by hand. */
  paymentMethod: 'cash' | 'mpesa';
  /** The code of the customer's M-Pesa SMS, for M-Pesa recorded by hand; null when not given. */
  mpesaReceipt?: string | null;
  branch: TillBranch | null;
}

function orderItem(line: CartLine): OfflineOrderItemInput {
  return {
    product_id: line.product_id,
    title: line.title,
    ...(line.variant_id === null ? {} : { variant_id: line.variant_id }),
    variant_name: line.variant_name,
    ...(line.image === null ? {} : { image: line.image }),
    price: line.price,
    quantity: line.quantity,
  };
}

function orderCustomer(customer: SaleCustomer): NonNullable<OfflineOrderInput['customer']> {
  return {
    ...(customer._id === undefined || customer._id === '' ? {} : { id: customer._id }),
    name: customer.name,
    ...(customer.email === undefined ? {} : { email: customer.email }),
    ...(customer.phone === undefined ? {} : { phone: customer.phone }),
  };
}

/** The input of `createOfflineOrder` for a cash or hand-recorded M-Pesa sale. */
export function offlineOrderInput(sale: CounterSale): OfflineOrderInput {
  if (sale.lines.length === 0) throw new Error('Cannot record a sale with an empty cart');
  const { discountCents } = cartTotals(sale.lines, sale.discount);
  const discountAmount = discountCents / 100;
  const percent = sale.discount?.mode === 'percent' ? clampPercent(sale.discount.value) : null;
  return {
    sellerId: sale.sellerId,
    items: sale.lines.map(orderItem),
    ...(sale.customer === null ? {} : { customer: orderCustomer(sale.customer) }),
    discountAmount,
    discountType: percent === null ? 'amount' : 'percentage',
    discountValue: percent ?? discountAmount,
    serviceFeeAmount: 0,
    serviceFeeRate: 0,
    notes: sale.note,
    paymentMethod: sale.paymentMethod,
    ...(sale.paymentMethod === 'mpesa' && sale.mpesaReceipt != null && sale.mpesaReceipt !== ''
      ? { mpesaReceipt: sale.mpesaReceipt }
      : {}),
    ...(sale.branch === null ? {} : { locationId: sale.branch.id, locationName: sale.branch.name }),
  };
}
