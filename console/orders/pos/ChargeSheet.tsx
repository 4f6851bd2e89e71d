import { Button, Dialog } from '../../ui';
import { cartTotals } from './cartTotals';
import { fmtMoney } from './fmtMoney';
import { setCharging, useCartDiscount, useCartLines, useCharging } from './tillStore';

/**
 * Stands in for the payment sheet that the charge button opens: it shows what is due and
 * takes no payment, so nothing is recorded from here.
 */
export function ChargeSheet() {
  const open = useCharging();
  const lines = useCartLines();
  const discount = useCartDiscount();
  const { totalCents } = cartTotals(lines, discount);
  return (
    <Dialog
      open={open}
      onOpenChange={setCharging}
      title="Charge"
      size="sm"
      footer={
        <Button
          size="till"
          fullWidth
          onClick={() => {
            setCharging(false);
          }}
        >
          Close
        </Button>
      }
    >
      <p className="pos-charge__amount">{fmtMoney(totalCents)}</p>
    </Dialog>
  );
}
