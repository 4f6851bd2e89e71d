/**
 * The body of the point-of-sale requests that go to the backend (a sale with a buyer's
 * tax PIN or a promoter code, an M-Pesa prompt, a card checkout). Items carry no prices:
 * the backend prices them from the catalogue, so a stale cache cannot undercharge.
 */
import type { CartLine } from '../cart';
import { cartTotals, clampPercent, type CartDiscount } from '../cartTotals';
import type { SaleCustomer, TillBranch } from '../saleOrder';

export interface PosSaleRequest {
  lines: readonly CartLine[];
  customer: SaleCustomer | null;
  discount: CartDiscount | null;
  note: string;
  /** The buyer's KRA PIN for a business sale, upper case; null when not given. */
  taxId: string | null;
  /** Upper case; null when not given. */
  promoterCode: string | null;
  branch: TillBranch | null;
}

export interface PosItem {
  product_id: string;
  variant_id: string | null;
  variant_name: string;
  image: string | null;
  quantity: number;
}

export type DiscountFields =
  | { discount_type: 'voucher'; discount_value: 0; coupon_code: string }
  | { discount_type: 'percentage' | 'amount'; discount_value: number };

export function posItems(lines: readonly CartLine[]): PosItem[] {
  return lines.map((line) => ({
    product_id: line.product_id,
    variant_id: line.variant_id,
    variant_name: line.variant_name,
    image: line.image,
    quantity: line.quantity,
  }));
}

/** How the discount is named to the backend, beside the resolved amount. */
export function discountFields(
  discount: CartDiscount | null,
  resolvedShillings: number,
): DiscountFields {
  if (discount?.mode === 'voucher') {
    return { discount_type: 'voucher', discount_value: 0, coupon_code: discount.code };
  }
  if (discount?.mode === 'percent') {
    return { discount_type: 'percentage', discount_value: clampPercent(discount.value) };
  }
  return { discount_type: 'amount', discount_value: Math.max(0, resolvedShillings) };
}

/** The fields every point-of-sale request shares; callers add the tender. */
export function posSaleFields(request: PosSaleRequest): Record<string, unknown> {
  const discount = cartTotals(request.lines, request.discount).discountCents / 100;
  const customer = request.customer;
  return {
    items: posItems(request.lines),
    ...(customer === null
      ? {}
      : {
          customer: {
            ...(customer._id === undefined || customer._id === '' ? {} : { _id: customer._id }),
            name: customer.name,
            email: customer.email ?? '',
            phone: customer.phone ?? '',
          },
        }),
    discount,
    ...discountFields(request.discount, discount),
    notes: request.note,
    ...(request.taxId === null ? {} : { tax_id: request.taxId }),
    ...(request.branch === null ? {} : { location_id: request.branch.id }),
    ...(request.promoterCode === null ? {} : { promoter_code: request.promoterCode }),
  };
}
