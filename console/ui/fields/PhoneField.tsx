import { Phone } from 'lucide-react';
import { useState, type ComponentPropsWithRef } from 'react';
import { parseKenyanPhone, sanitizePhoneInput } from '../format/phone';
import { cx } from '../internal/cx';
import {
  FieldFrame,
  InputBox,
  fieldDescription,
  hasContent,
  useFieldIds,
  type FieldProps,
} from './Field';

export interface PhoneFieldProps
  extends
    FieldProps,
    Omit<
      ComponentPropsWithRef<'input'>,
      'size' | 'id' | 'className' | 'required' | 'value' | 'onChange' | 'type'
    > {
  /** The text as typed (or as tidied on leaving the field). */
  value: string;
  /** Receives the text and, when it is a Kenyan mobile number, its +254 form. */
  onChange: (text: string, e164: string | null) => void;
}

const INVALID = 'Enter a Kenyan mobile number, such as 0712 345 678.';

/** A Kenyan mobile number: accepts 07…, 01…, +254… and 254…, with or without blanks. */
export function PhoneField({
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
  disabled,
  onFocus,
  onBlur,
  placeholder = '0712 345 678',
  ...inputProps
}: PhoneFieldProps) {
  const ids = useFieldIds(id);
  const [touched, setTouched] = useState(false);
  const parsed = parseKenyanPhone(value);
  // Judge the number only once the person has left the field, not while typing.
  const formatError = touched && !parsed.ok && parsed.error === 'invalid' ? INVALID : undefined;
  const shownError = formatError ?? error;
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
        start={<Phone aria-hidden="true" />}
      >
        <input
          {...inputProps}
          id={ids.inputId}
          type="tel"
          inputMode="tel"
          autoComplete="tel-national"
          placeholder={placeholder}
          disabled={disabled}
          value={value}
          className={cx('k-input__control', 'k-input__control--numeric')}
          aria-invalid={invalid || undefined}
          aria-required={required}
          aria-describedby={fieldDescription(ids, hint, shownError)}
          onChange={(event) => {
            const text = sanitizePhoneInput(event.target.value);
            const result = parseKenyanPhone(text);
            onChange(text, result.ok ? result.e164 : null);
          }}
          onFocus={(event) => {
            setTouched(false);
            onFocus?.(event);
          }}
          onBlur={(event) => {
            setTouched(true);
            // Tidy a valid number into the usual grouping, keeping the way it was written.
            if (parsed.ok) {
              const tidy = value.trimStart().startsWith('0')
                ? parsed.national
                : parsed.international;
              if (tidy !== value) onChange(tidy, parsed.e164);
            }
            onBlur?.(event);
          }}
        />
      </InputBox>
    </FieldFrame>
  );
}
