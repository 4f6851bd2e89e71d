import { ImageOff, Minus, Plus, Trash2, X } from 'lucide-react';
import { useState } from 'react';
import { Button, Chip, IconButton, TextField } from '../../ui';
import { formatKES } from '../../core/money';
import type { OrderLine } from './createOrderForm';
import { lineTotalCents, type DiscountMode } from './createOrderTotals';

/** Amounts on this screen: shillings in the en-KE locale, always with two decimals. */
export function money(cents: number): string {
  return formatKES(cents, { minimumFractionDigits: 2 });
}

function QuantityInput({ line, onTyped }: { line: OrderLine; onTyped: (text: string) => void }) {
  const [typed, setTyped] = useState<string | null>(null);
  const commit = () => {
    if (typed !== null) onTyped(typed);
    setTyped(null);
  };
  return (
    <input
      className="co-qty__input"
      aria-label={`Quantity of ${line.title}`}
      inputMode="numeric"
      value={typed ?? String(line.quantity)}
      onChange={(event) => {
        setTyped(event.target.value);
      }}
      onBlur={commit}
      onKeyDown={(event) => {
        if (event.key === 'Enter') commit();
      }}
    />
  );
}

export function DiscountModeSwitch({
  mode,
  onChange,
}: {
  mode: DiscountMode;
  onChange: (mode: DiscountMode) => void;
}) {
  return (
    <span className="co-switch" role="group" aria-label="Discount type">
      <Chip
        selected={mode === 'amount'}
        onSelectedChange={() => {
          onChange('amount');
        }}
      >
        KES
      </Chip>
      <Chip
        selected={mode === 'percent'}
        onSelectedChange={() => {
          onChange('percent');
        }}
      >
        %
      </Chip>
    </span>
  );
}

function LineRow({
  line,
  discountCents,
  onChange,
  onTypedQuantity,
  onRemove,
}: {
  line: OrderLine;
  discountCents: number;
  onChange: (line: OrderLine) => void;
  onTypedQuantity: (text: string) => void;
  onRemove: () => void;
}) {
  const total = lineTotalCents(line);
  return (
    <li className="co-line" aria-label={line.title}>
      <div className="co-line__main">
        {line.image === '' ? (
          <span className="co-thumb co-thumb--empty" aria-hidden="true">
            <ImageOff />
          </span>
        ) : (
          <img className="co-thumb" src={line.image} alt="" />
        )}
        <div className="co-line__text">
          <span className="co-pick__title">{line.title}</span>
          {line.variant !== '' && <span className="co-pill">{line.variant}</span>}
          <span className="co-muted">{money(Math.round(line.price * 100))}</span>
        </div>
        <div className="co-qty">
          <IconButton
            aria-label={`One less ${line.title}`}
            icon={<Minus />}
            variant="secondary"
            disabled={line.quantity <= 1}
            onClick={() => {
              onChange({ ...line, quantity: line.quantity - 1 });
            }}
          />
          <QuantityInput key={line.quantity} line={line} onTyped={onTypedQuantity} />
          <IconButton
            aria-label={`One more ${line.title}`}
            icon={<Plus />}
            variant="secondary"
            onClick={() => {
              onChange({ ...line, quantity: line.quantity + 1 });
            }}
          />
        </div>
        <div className="co-line__total">
          {discountCents > 0 ? (
            <>
              <s className="co-muted">{money(total)}</s>
              <span aria-label={`Line total ${line.title}`}>{money(total - discountCents)}</span>
            </>
          ) : (
            <span aria-label={`Line total ${line.title}`}>{money(total)}</span>
          )}
        </div>
        <IconButton
          aria-label={`Remove ${line.title}`}
          icon={<Trash2 />}
          variant="ghost"
          onClick={onRemove}
        />
      </div>
      {line.discOpen ? (
        <div className="co-line__discount">
          <DiscountModeSwitch
            mode={line.discType}
            onChange={(discType) => {
              onChange({ ...line, discType });
            }}
          />
          <TextField
            label={`Discount on ${line.title}`}
            hideLabel
            placeholder="0"
            inputMode="decimal"
            value={line.discText}
            onChange={(event) => {
              onChange({ ...line, discText: event.target.value });
            }}
          />
          <span className="co-minus">−{money(discountCents)}</span>
          <IconButton
            aria-label={`Close discount on ${line.title}`}
            icon={<X />}
            variant="ghost"
            onClick={() => {
              onChange({ ...line, discOpen: false, discText: '' });
            }}
          />
        </div>
      ) : (
        <Button
          variant="ghost"
          size="sm"
          className="co-link"
          onClick={() => {
            onChange({ ...line, discOpen: true });
          }}
        >
          Add discount
        </Button>
      )}
    </li>
  );
}

/** The order's lines, each with its quantity, its discount and its total. */
export function OrderLines({
  lines,
  lineDiscounts,
  onChange,
  onTypedQuantity,
  onRemove,
}: {
  lines: readonly OrderLine[];
  lineDiscounts: readonly number[];
  onChange: (line: OrderLine) => void;
  onTypedQuantity: (key: string, text: string) => void;
  onRemove: (key: string) => void;
}) {
  if (lines.length === 0) return null;
  return (
    <ul className="co-lines" aria-label="Order lines">
      {lines.map((line, index) => (
        <LineRow
          key={line.key}
          line={line}
          discountCents={lineDiscounts[index] ?? 0}
          onChange={onChange}
          onTypedQuantity={(text) => {
            onTypedQuantity(line.key, text);
          }}
          onRemove={() => {
            onRemove(line.key);
          }}
        />
      ))}
    </ul>
  );
}
