import { Delete } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { cx } from '../../../ui';
import { fmtMoney } from '../fmtMoney';
import {
  appendCashKey,
  CASH_KEYS,
  cashBalance,
  deleteCashKey,
  exactCashText,
  quickAmountLabel,
  quickCashAmounts,
  typedCashCents,
} from './cashTender';

/** Holding delete this long clears the whole amount. */
const LONG_PRESS_MS = 600;

export interface CashPaneProps {
  netCents: number;
  text: string;
  onTextChange: (text: string) => void;
  disabled: boolean;
}

/** The cash handed over: the amount, change or shortfall, quick amounts and the keypad. */
export function CashPane({ netCents, text, onTextChange, disabled }: CashPaneProps) {
  const typed = typedCashCents(text);
  const balance = typed === null ? null : cashBalance(typed, netCents);
  const holdTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const heldLong = useRef(false);

  const stopHold = () => {
    if (holdTimer.current !== null) clearTimeout(holdTimer.current);
    holdTimer.current = null;
  };
  useEffect(
    () => () => {
      if (holdTimer.current !== null) clearTimeout(holdTimer.current);
    },
    [],
  );

  return (
    <section className="pos-cash" aria-label="Cash">
      <div className="pos-cash__received">
        <span className="pos-pay__kicker" id="pos-cash-received">
          CASH RECEIVED
        </span>
        <output
          className={cx('pos-cash__amount', typed === null && 'pos-cash__amount--hint')}
          aria-labelledby="pos-cash-received"
        >
          {typed === null ? fmtMoney(netCents) : fmtMoney(typed)}
        </output>
        {balance !== null && (
          <span className={cx('pos-cash__pill', `pos-cash__pill--${balance.kind}`)} role="status">
            {balance.kind === 'short' ? 'Short ' : 'Change '}
            {fmtMoney(balance.cents)}
          </span>
        )}
      </div>
      <div className="pos-cash__quick" role="group" aria-label="Quick amounts">
        <button
          type="button"
          className="pos-cash__quick-key"
          disabled={disabled}
          onClick={() => {
            onTextChange(exactCashText(netCents));
          }}
        >
          Exact
        </button>
        {quickCashAmounts(netCents).map((cents) => (
          <button
            key={cents}
            type="button"
            className="pos-cash__quick-key"
            disabled={disabled}
            onClick={() => {
              onTextChange(String(cents / 100));
            }}
          >
            {quickAmountLabel(cents)}
          </button>
        ))}
      </div>
      <div className="pos-cash__keypad" role="group" aria-label="Keypad">
        {CASH_KEYS.flat().map((key) => (
          <button
            key={key}
            type="button"
            className="pos-cash__key"
            disabled={disabled}
            onClick={() => {
              onTextChange(appendCashKey(text, key));
            }}
          >
            {key}
          </button>
        ))}
        <button
          type="button"
          className="pos-cash__key pos-cash__key--delete"
          aria-label="Delete"
          title="Delete (hold to clear)"
          disabled={disabled}
          onPointerDown={() => {
            heldLong.current = false;
            stopHold();
            holdTimer.current = setTimeout(() => {
              heldLong.current = true;
              onTextChange('');
            }, LONG_PRESS_MS);
          }}
          onPointerUp={stopHold}
          onPointerLeave={stopHold}
          onPointerCancel={stopHold}
          onClick={() => {
            // The click that ends a long press has already cleared the amount.
            if (heldLong.current) {
              heldLong.current = false;
              return;
            }
            onTextChange(deleteCashKey(text));
          }}
        >
          <Delete aria-hidden="true" />
        </button>
      </div>
    </section>
  );
}
