import { useRef, type ComponentPropsWithoutRef } from 'react';
import { cx } from '../internal/cx';
import {
  formatAmount,
  formatAmountForEditing,
  fromCents,
  parseMoney,
  sanitizeMoneyInput,
  toCents,
  type CurrencyPrefix,
  type MoneyParseError,
  type MoneyUnit,
} from '../format/money';
import {
  FieldFrame,
  InputBox,
  fieldDescription,
  hasContent,
  useFieldIds,
  type FieldProps,
} from './Field';
import { useNumericDraft, type DraftParse } from './useNumericDraft';

export interface MoneyFieldProps
  extends
    FieldProps,
    Omit<
      ComponentPropsWithoutRef<'input'>,
      'size' | 'id' | 'className' | 'required' | 'value' | 'onChange' | 'type' | 'prefix'
    > {
  /** The amount in `unit`, or null when empty. */
  value: number | null;
  onChange: (value: number | null) => void;
  /** Whether the caller keeps whole cents (12345) or shillings with decimals (123.45). */
  unit: MoneyUnit;
  prefix?: CurrencyPrefix;
  allowNegative?: boolean;
}

const MESSAGES: Record<Exclude<MoneyParseError, 'empty'>, string> = {
  invalid: 'Enter an amount such as 1,250.00.',
  'too-precise': 'Use at most two decimal places.',
  'too-large': 'That amount is too large.',
  negative: 'The amount cannot be negative.',
};

/** A Kenyan shilling amount: shows "1,234.50" at rest, never floating-point noise. */
export function MoneyField({
  label,
  hideLabel,
  hint,
  error,
  required,
  size = 'md',
  id,
  className,
  value,
  onChange,
  unit,
  prefix = 'KES',
  allowNegative = false,
  disabled,
  onFocus,
  onBlur,
  ...inputProps
}: MoneyFieldProps) {
  const ids = useFieldIds(id);
  const prefixId = `${ids.inputId}-currency`;
  const inputRef = useRef<HTMLInputElement>(null);
  const draft = useNumericDraft({
    inputRef,
    value,
    onChange,
    sanitize: (text) => sanitizeMoneyInput(text, allowNegative),
    parse: (text): DraftParse => {
      const result = parseMoney(text, { allowNegative });
      if (result.ok) return { ok: true, value: fromCents(result.cents, unit) };
      if (result.error === 'empty') return { ok: true, value: null };
      return { ok: false, message: MESSAGES[result.error] };
    },
    formatIdle: (amount) => formatAmount(toCents(amount, unit)),
    formatEditing: (amount) => formatAmountForEditing(toCents(amount, unit)),
    onFocus,
    onBlur,
  });
  const shownError = draft.draftError ?? error;
  const invalid = hasContent(shownError);

  return (
    <FieldFrame
      ids={ids}
      label={label}
      hideLabel={hideLabel}
      hint={hint}
      error={shownError}
      required={required}
      className={className}
    >
      <InputBox
        size={size}
        invalid={invalid}
        disabled={disabled}
        start={<span id={prefixId}>{prefix}</span>}
      >
        <input
          {...inputProps}
          {...draft.handlers}
          ref={inputRef}
          id={ids.inputId}
          type="text"
          inputMode="decimal"
          autoComplete="off"
          disabled={disabled}
          value={draft.text}
          className={cx('k-input__control', 'k-input__control--numeric', 'k-input__control--end')}
          aria-invalid={invalid || undefined}
          aria-required={required}
          aria-describedby={fieldDescription(ids, hint, shownError, prefixId)}
        />
      </InputBox>
    </FieldFrame>
  );
}
