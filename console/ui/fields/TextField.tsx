import type { ComponentPropsWithRef, ReactNode } from 'react';
import { cx } from '../internal/cx';
import {
  FieldFrame,
  InputBox,
  fieldDescription,
  hasContent,
  useFieldIds,
  type FieldProps,
} from './Field';

export interface TextFieldProps
  extends
    FieldProps,
    Omit<ComponentPropsWithRef<'input'>, 'size' | 'id' | 'className' | 'required'> {
  /** Shown inside the box before the text: an icon or a unit. */
  start?: ReactNode;
  /** Shown inside the box after the text. */
  end?: ReactNode;
}

/** A labelled single-line text input. */
export function TextField({
  label,
  hideLabel,
  hint,
  error,
  required,
  size = 'md',
  id,
  className,
  start,
  end,
  disabled,
  type = 'text',
  ...inputProps
}: TextFieldProps) {
  const ids = useFieldIds(id);
  const invalid = hasContent(error);
  return (
    <FieldFrame
      ids={ids}
      label={label}
      hideLabel={hideLabel}
      hint={hint}
      error={error}
      required={required}
      className={className}
    >
      <InputBox size={size} invalid={invalid} disabled={disabled} start={start} end={end}>
        <input
          {...inputProps}
          id={ids.inputId}
          type={type}
          disabled={disabled}
          className={cx('k-input__control')}
          aria-invalid={invalid || undefined}
          aria-required={required}
          aria-describedby={fieldDescription(ids, hint, error)}
        />
      </InputBox>
    </FieldFrame>
  );
}
