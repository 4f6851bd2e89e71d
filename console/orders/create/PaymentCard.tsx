import { X } from 'lucide-react';
import { Button, Card, Checkbox, Chip, IconButton, TextField } from '../../ui';
import type { OrderForm } from './createOrderForm';
import type { CreateOrderTotals, ShippingChoice, TypedDiscount } from './createOrderTotals';
import { DiscountModeSwitch, money } from './OrderLinesCard';

const plural = (count: number, one: string) => `${String(count)} ${count === 1 ? one : `${one}s`}`;

function Row({ label, note, value }: { label: string; note?: string; value: string }) {
  return (
    <div className="co-sum">
      <span className="co-sum__label">{label}</span>
      {note !== undefined && <span className="co-muted co-sum__note">{note}</span>}
      <span className="co-sum__value" aria-label={label}>
        {value}
      </span>
    </div>
  );
}

export function PaymentCard({
  form,
  totals,
  saving,
  onDiscount,
  onShipping,
  onDueLater,
  onSendInvoice,
  onMarkPaid,
}: {
  form: OrderForm;
  totals: CreateOrderTotals;
  saving: boolean;
  onDiscount: (discount: TypedDiscount | null) => void;
  onShipping: (shipping: ShippingChoice | null) => void;
  onDueLater: (due: boolean) => void;
  onSendInvoice: () => void;
  onMarkPaid: () => void;
}) {
  const discount = form.orderDiscount;
  const shipping = form.shipping;
  // Free shipping with its editor closed is the "Add shipping" link.
  const shippingOpen = shipping.kind === 'custom' || form.shippingOpen;
  return (
    <Card title="Payment">
      <div className="co-stack">
        <Row
          label="Subtotal"
          note={plural(totals.itemCount, 'item')}
          value={money(totals.subtotalCents)}
        />
        {totals.itemDiscountsCents > 0 && (
          <Row
            label="Item discounts"
            note={plural(totals.discountedLines, 'line')}
            value={`−${money(totals.itemDiscountsCents)}`}
          />
        )}
        {discount === null ? (
          <div className="co-sum">
            <Button
              variant="ghost"
              size="sm"
              className="co-link"
              onClick={() => {
                onDiscount({ mode: 'amount', text: '' });
              }}
            >
              Add discount
            </Button>
            <span className="co-sum__value">—</span>
          </div>
        ) : (
          <div className="co-sum co-sum--editor">
            <span className="co-sum__label">Discount</span>
            <DiscountModeSwitch
              mode={discount.mode}
              onChange={(mode) => {
                onDiscount({ ...discount, mode });
              }}
            />
            <TextField
              label="Order discount"
              hideLabel
              placeholder="0"
              inputMode="decimal"
              value={discount.text}
              onChange={(event) => {
                onDiscount({ ...discount, text: event.target.value });
              }}
            />
            <span className="co-sum__value" aria-label="Discount">
              −{money(totals.orderDiscountCents)}
            </span>
            <IconButton
              aria-label="Remove discount"
              icon={<X />}
              variant="ghost"
              onClick={() => {
                onDiscount(null);
              }}
            />
          </div>
        )}
        {!shippingOpen ? (
          <div className="co-sum">
            <Button
              variant="ghost"
              size="sm"
              className="co-link"
              onClick={() => {
                onShipping({ kind: 'free' });
              }}
            >
              Add shipping or delivery
            </Button>
            <span className="co-sum__value">—</span>
          </div>
        ) : (
          <div className="co-sum co-sum--editor">
            <span className="co-sum__label">Shipping</span>
            <span className="co-switch" role="group" aria-label="Shipping rate">
              <Chip
                selected={shipping.kind === 'free'}
                onSelectedChange={() => {
                  onShipping({ kind: 'free' });
                }}
              >
                Free
              </Chip>
              <Chip
                selected={shipping.kind === 'custom'}
                onSelectedChange={() => {
                  onShipping({
                    kind: 'custom',
                    text: shipping.kind === 'custom' ? shipping.text : '',
                  });
                }}
              >
                Custom
              </Chip>
            </span>
            {shipping.kind === 'custom' && (
              <TextField
                label="Shipping amount"
                hideLabel
                start="KES"
                placeholder="0.00"
                inputMode="decimal"
                value={shipping.text}
                onChange={(event) => {
                  onShipping({ kind: 'custom', text: event.target.value });
                }}
              />
            )}
            <span className="co-sum__value" aria-label="Shipping">
              {money(totals.shippingCents)}
            </span>
            <IconButton
              aria-label="Remove shipping"
              icon={<X />}
              variant="ghost"
              onClick={() => {
                onShipping(null);
              }}
            />
          </div>
        )}
        <Row label="Estimated tax" note="Not calculated" value="—" />
        <div className="co-sum co-sum--total">
          <span className="co-sum__label">Total</span>
          <span className="co-sum__value" aria-label="Total">
            {money(totals.totalCents)}
          </span>
        </div>
        <Checkbox
          label="Payment due later"
          checked={form.paymentDueLater}
          onCheckedChange={onDueLater}
        />
        <div className="co-actions">
          <Button disabled={saving} onClick={onSendInvoice}>
            Send invoice
          </Button>
          <Button variant="primary" disabled={saving} loading={saving} onClick={onMarkPaid}>
            Mark as paid
          </Button>
        </div>
      </div>
    </Card>
  );
}
