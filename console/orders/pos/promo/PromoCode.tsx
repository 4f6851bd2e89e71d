import { X } from 'lucide-react';
import { useState } from 'react';
import { Button, IconButton, TextField } from '../../../ui';
import { cartTotals, NO_DISCOUNT } from '../cartTotals';
import { fmtMoney } from '../fmtMoney';
import { setDiscount, useCartDiscount, useCartLines } from '../tillStore';
import { validateVoucher } from './useVoucherRecheck';
import { checkVoucher, normalizeCode, voucherRefusalText } from './voucherCheck';
import './promo.css';

/** The kiosk customer's promo code: entered, priced by the backend, shown and removable. */
export function PromoCode() {
  const discount = useCartDiscount();
  const lines = useCartLines();
  const totals = cartTotals(lines, discount);
  const [open, setOpen] = useState(false);
  const [code, setCode] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [checking, setChecking] = useState(false);

  if (discount.mode === 'voucher') {
    return (
      <div className="pos-promo pos-promo--applied">
        <span className="pos-promo__applied">
          Code {discount.code}
          <span className="pos-promo__amount"> · − {fmtMoney(totals.discountCents)}</span>
        </span>
        <IconButton
          size="lg"
          aria-label="Remove code"
          icon={<X />}
          onClick={() => {
            setDiscount(NO_DISCOUNT);
          }}
        />
      </div>
    );
  }

  if (!open) {
    return (
      <div className="pos-promo">
        <Button
          variant="ghost"
          size="lg"
          onClick={() => {
            setOpen(true);
          }}
        >
          Have a promo code?
        </Button>
      </div>
    );
  }

  const apply = async () => {
    if (normalizeCode(code) === '') return;
    setChecking(true);
    setError(null);
    try {
      setDiscount(await checkVoucher(validateVoucher, code, totals.subtotalCents));
      setCode('');
      setOpen(false);
    } catch (failure) {
      setError(voucherRefusalText(failure));
    } finally {
      setChecking(false);
    }
  };

  return (
    <form
      className="pos-promo pos-promo--entry"
      onSubmit={(event) => {
        event.preventDefault();
        void apply();
      }}
    >
      <TextField
        label="Promo code"
        hideLabel
        size="till"
        placeholder="Enter code"
        autoCapitalize="characters"
        autoComplete="off"
        value={code}
        error={error ?? undefined}
        onChange={(event) => {
          setCode(event.target.value.toUpperCase());
          setError(null);
        }}
      />
      <Button
        type="submit"
        variant="secondary"
        size="till"
        loading={checking}
        disabled={normalizeCode(code) === ''}
      >
        Apply
      </Button>
    </form>
  );
}
