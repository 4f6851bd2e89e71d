import { useEffect, useRef, useState } from 'react';
import { posAPI } from '../../../core/api/facades/salesAPI';
import { toast } from '../../../ui';
import { cartTotals, NO_DISCOUNT } from '../cartTotals';
import { setDiscount, useCartDiscount, useCartLines, useTillStore } from '../tillStore';
import { CODE_NO_LONGER_APPLIES, createVoucherRecheck, type ValidateVoucher } from './voucherCheck';

export const validateVoucher: ValidateVoucher = (body) => posAPI.validateVoucher(body);

/** Whether the cart still carries `code` (the customer may have removed it meanwhile). */
function stillApplied(code: string): boolean {
  const discount = useTillStore.getState().discount;
  return discount.mode === 'voucher' && discount.code === code;
}

/**
 * Prices an applied code again whenever the cart subtotal changes. It runs on the till
 * screen, not in the cart panel, because the cart can change while the panel is closed.
 */
export function useVoucherRecheck(): void {
  const discount = useCartDiscount();
  const lines = useCartLines();
  const subtotal = cartTotals(lines, null).subtotalCents;
  const code = discount.mode === 'voucher' ? discount.code : null;
  const [recheck] = useState(() =>
    createVoucherRecheck({
      validate: validateVoucher,
      onApplied: (priced) => {
        if (stillApplied(priced.code)) setDiscount(priced);
      },
      onRefused: (refused) => {
        if (!stillApplied(refused)) return;
        setDiscount(NO_DISCOUNT);
        toast({ title: CODE_NO_LONGER_APPLIES, tone: 'danger' });
      },
    }),
  );
  // The code and subtotal last priced; a code just applied was priced at this subtotal.
  const priced = useRef<{ code: string; subtotal: number } | null>(null);

  useEffect(() => {
    const previous = priced.current;
    if (code === null) {
      priced.current = null;
      recheck.cancel();
      return;
    }
    priced.current = { code, subtotal };
    if (previous?.code !== code || previous.subtotal === subtotal) return;
    recheck.subtotalChanged(code, subtotal);
  }, [code, subtotal, recheck]);

  useEffect(
    () => () => {
      recheck.cancel();
    },
    [recheck],
  );
}
