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

/** A line not yet in the order: its link, and a dash for the amount. */
function AddRow({ text, onAdd }: { text: string; onAdd: () => void }) {
  return (
    <div className="co-sum">
      <Button variant="ghost" size="sm" className="co-link" onClick={onAdd}>
        {text}
      </Button>
      <span className="co-sum__value">—</span>
    </div>
  );
}

/** An editor line's amount and the button that takes the line off the order. */
function RemovableValue({
  label,
  value,
  onRemove,
}: {
  label: string;
  value: string;
  onRemove: () => void;
}) {
  return (
    <>
      <span className="co-sum__value" aria-label={label}>
        {value}
      </span>
      <IconButton
        aria-label={`Remove ${label.toLowerCase()}`}
        icon={<X />}
        variant="ghost"
        onClick={onRemove}
      />
    </>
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
          <AddRow
            text="Add discount"
            onAdd={() => {
              onDiscount({ mode: 'amount', text: '' });
            }}
          />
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
            <RemovableValue
              label="Discount"
              value={`−${money(totals.orderDiscountCents)}`}
              onRemove={() => {
                onDiscount(null);
              }}
            />
          </div>
        )}
        {!shippingOpen ? (
          <AddRow
            text="Add shipping or delivery"
            onAdd={() => {
              onShipping({ kind: 'free' });
            }}
          />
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
            <RemovableValue
              label="Shipping"
              value={money(totals.shippingCents)}
              onRemove={() => {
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
