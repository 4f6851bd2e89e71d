import { Minus, Plus } from 'lucide-react';
import { useRef, type ComponentPropsWithoutRef, type KeyboardEvent } from 'react';
import { IconButton } from '../actions/IconButton';
import { cx } from '../internal/cx';
import {
  FieldFrame,
  InputBox,
  fieldDescription,
  hasContent,
  useFieldIds,
  type FieldProps,
} from './Field';
import { formatNumberText, parseNumberText, sanitizeNumberInput, stepNumber } from './numberText';
import { useNumericDraft, type DraftParse } from './useNumericDraft';

export interface NumberFieldProps
  extends
    FieldProps,
    Omit<
      ComponentPropsWithoutRef<'input'>,
      | 'size'
      | 'id'
      | 'className'
      | 'required'
      | 'value'
      | 'onChange'
      | 'type'
      | 'min'
      | 'max'
      | 'step'
    > {
  value: number | null;
  onChange: (value: number | null) => void;
  min?: number;
  max?: number;
  step?: number;
  /** Digits allowed after the point; 0 (the default) means whole numbers. */
  decimals?: number;
  /** Shows − and + buttons (quantities at the till). */
  stepper?: boolean;
  /** A unit shown after the number, such as "pcs" or "%". */
  unit?: string;
}

/** A number input that keeps typed text readable and hands the caller a number or null. */
export function NumberField({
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
  min,
  max,
  step = 1,
  decimals = 0,
  stepper = false,
  unit,
  disabled,
  onFocus,
  onBlur,
  onKeyDown,
  ...inputProps
}: NumberFieldProps) {
  const ids = useFieldIds(id);
  const rules = { min, max, decimals };
  const range =
    min !== undefined && max !== undefined
      ? `from ${formatNumberText(min, decimals)} to ${formatNumberText(max, decimals)}`
      : min !== undefined
        ? `of at least ${formatNumberText(min, decimals)}`
        : `of at most ${formatNumberText(max ?? 0, decimals)}`;
  const inputRef = useRef<HTMLInputElement>(null);
  const draft = useNumericDraft({
    inputRef,
    value,
    onChange,
    sanitize: (text) => sanitizeNumberInput(text, rules),
    parse: (text): DraftParse => {
      const result = parseNumberText(text, rules);
      if (result.ok) return result;
      switch (result.error) {
        case 'invalid':
          return { ok: false, message: 'Enter a number.' };
        case 'too-precise':
          return {
            ok: false,
            message:
              decimals === 0 ? 'Enter a whole number.' : `Use at most ${decimals} decimal places.`,
          };
        case 'below-min':
        case 'above-max':
          return { ok: false, message: `Enter a number ${range}.` };
      }
    },
    formatIdle: (number) => formatNumberText(number, decimals),
    formatEditing: (number) => formatNumberText(number, decimals),
    onFocus,
    onBlur,
  });
  const shownError = draft.draftError ?? error;
  const invalid = hasContent(shownError);
  const stepBy = (direction: 1 | -1) => {
    draft.setValue(stepNumber(value, direction, step, rules));
  };

  const handleKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    onKeyDown?.(event);
    if (event.defaultPrevented) return;
    if (event.key === 'ArrowUp' || event.key === 'ArrowDown') {
      event.preventDefault();
      stepBy(event.key === 'ArrowUp' ? 1 : -1);
    }
  };

  const end = (
    <>
      {unit !== undefined && <span>{unit}</span>}
      {stepper && (
        <>
          <IconButton
            aria-label={`Decrease ${label}`}
            icon={<Minus />}
            size="sm"
            disabled={disabled === true || (min !== undefined && value !== null && value <= min)}
            onClick={() => {
              stepBy(-1);
            }}
          />
          <IconButton
            aria-label={`Increase ${label}`}
            icon={<Plus />}
            size="sm"
            disabled={disabled === true || (max !== undefined && value !== null && value >= max)}
            onClick={() => {
              stepBy(1);
            }}
          />
        </>
      )}
    </>
  );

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
        end={unit !== undefined || stepper ? end : undefined}
      >
        <input
          {...inputProps}
          {...draft.handlers}
          ref={inputRef}
          id={ids.inputId}
          type="text"
          inputMode={decimals > 0 ? 'decimal' : 'numeric'}
          autoComplete="off"
          disabled={disabled}
          value={draft.text}
          onKeyDown={handleKeyDown}
          className={cx('k-input__control', 'k-input__control--numeric')}
          aria-invalid={invalid || undefined}
          aria-required={required}
          aria-describedby={fieldDescription(ids, hint, shownError)}
        />
      </InputBox>
    </FieldFrame>
  );
}
