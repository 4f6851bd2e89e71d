/**
 * Promo codes at the kiosk: the backend prices a code against the cart subtotal, and the
 * code is priced again whenever the subtotal changes, so the discount shown is always
 * the one the sale will get.
 */
import { isApiError } from '../../../core/api/apiError';
import { isRecord } from '../../../core/json';
import { cancelTimer, startTimer, type TimerId } from '../../../core/platform/clock';
import type { CartDiscount } from '../cartTotals';

/** The wait after the last subtotal change before the code is checked again. */
export const VOUCHER_RECHECK_MS = 350;
export const INVALID_CODE = 'Invalid code';
export const CODE_NO_LONGER_APPLIES = 'Code no longer applies to this cart';

/** `posAPI.validateVoucher`: `code` and `subtotal` in cents; answers `discount` in cents. */
export type ValidateVoucher = (body: { code: string; subtotal: number }) => Promise<{
  data: unknown;
}>;

export type VoucherDiscount = Extract<CartDiscount, { mode: 'voucher' }>;

/** A code as the till keeps it: trimmed and in upper case. */
export function normalizeCode(code: string): string {
  return code.trim().toUpperCase();
}

/** Why a code was refused: the backend's `error`, else the error's text, else "Invalid code". */
export function voucherRefusalText(error: unknown): string {
  const data = isApiError(error) ? error.response?.data : undefined;
  if (isRecord(data) && typeof data.error === 'string' && data.error.trim() !== '') {
    return data.error;
  }
  if (error instanceof Error && error.message.trim() !== '') return error.message;
  return INVALID_CODE;
}

/**
 * The cart discount `code` gives on `subtotalCents`, as the backend prices it. Rejects
 * with the backend's error, or with "Invalid code" when the answer carries no discount.
 */
export async function checkVoucher(
  validate: ValidateVoucher,
  code: string,
  subtotalCents: number,
): Promise<VoucherDiscount> {
  const normalized = normalizeCode(code);
  const answer = await validate({ code: normalized, subtotal: Math.round(subtotalCents) });
  const discount = isRecord(answer.data) ? answer.data.discount : undefined;
  if (typeof discount !== 'number' || !Number.isFinite(discount) || discount < 0) {
    throw new Error(INVALID_CODE);
  }
  return { mode: 'voucher', code: normalized, amount: discount / 100 };
}

export interface VoucherRecheck {
  /** The subtotal changed under an applied code: check it again after the pause. */
  subtotalChanged: (code: string, subtotalCents: number) => void;
  /** Forget any pending or running check (the code was removed, the till closed). */
  cancel: () => void;
}

/**
 * Debounced re-checks of an applied code. A newer change cancels the older check, and the
 * answer of a check overtaken by a newer one is dropped. Any failure takes the code off:
 * a discount the backend did not confirm for this cart is never kept.
 */
export function createVoucherRecheck({
  validate,
  onApplied,
  onRefused,
}: {
  validate: ValidateVoucher;
  onApplied: (discount: VoucherDiscount) => void;
  onRefused: (code: string) => void;
}): VoucherRecheck {
  let timer: TimerId | null = null;
  let generation = 0;

  const cancel = () => {
    cancelTimer(timer);
    timer = null;
    generation += 1;
  };

  return {
    subtotalChanged(code, subtotalCents) {
      cancel();
      const mine = generation;
      timer = startTimer(VOUCHER_RECHECK_MS, () => {
        timer = null;
        checkVoucher(validate, code, subtotalCents).then(
          (discount) => {
            if (mine === generation) onApplied(discount);
          },
          () => {
            if (mine === generation) onRefused(normalizeCode(code));
          },
        );
      });
    },
    cancel,
  };
}
