import { CircleAlert } from 'lucide-react';
import { useId, type ReactNode } from 'react';
import { cx } from '../internal/cx';
import './Field.css';

export type FieldSize = 'md' | 'till';

/** What every labelled field accepts. */
export interface FieldProps {
  label: string;
  /** Keeps the label for screen readers only (e.g. a search box with a placeholder). */
  hideLabel?: boolean;
  hint?: ReactNode;
  /** A validation message; marks the control invalid and is read with it. */
  error?: ReactNode;
  required?: boolean;
  size?: FieldSize;
  id?: string;
  className?: string;
}

export interface FieldIds {
  inputId: string;
  labelId: string;
  hintId: string;
  errorId: string;
}

export function useFieldIds(id?: string): FieldIds {
  const generated = useId();
  const inputId = id ?? `k-field${generated.replace(/:/g, '')}`;
  return {
    inputId,
    labelId: `${inputId}-label`,
    hintId: `${inputId}-hint`,
    errorId: `${inputId}-error`,
  };
}

/** The aria-describedby value for a field: its error if any, else its hint. */
export function fieldDescription(
  ids: FieldIds,
  hint: ReactNode,
  error: ReactNode,
  ...extra: (string | undefined)[]
): string | undefined {
  const parts = [
    hasContent(error) ? ids.errorId : hasContent(hint) ? ids.hintId : undefined,
    ...extra,
  ].filter((part): part is string => part !== undefined);
  return parts.length > 0 ? parts.join(' ') : undefined;
}

export function hasContent(node: ReactNode): boolean {
  return node !== undefined && node !== null && node !== false && node !== '';
}

interface FieldFrameProps {
  ids: FieldIds;
  label: string;
  hideLabel?: boolean;
  hint?: ReactNode;
  error?: ReactNode;
  required?: boolean;
  className?: string;
  /** `legend` frames a group of controls that has no single element to point a label at. */
  labelAs?: 'label' | 'span';
  children: ReactNode;
}

/** Label above, control, then the hint or the validation message. */
export function FieldFrame({
  ids,
  label,
  hideLabel = false,
  hint,
  error,
  required = false,
  className,
  labelAs = 'label',
  children,
}: FieldFrameProps) {
  const labelContent = (
    <>
      {label}
      {required && (
        <span className="k-field__required" aria-hidden="true">
          *
        </span>
      )}
    </>
  );
  const labelClass = cx('k-field__label', hideLabel && 'k-visually-hidden');
  return (
    <div className={cx('k-field', className)}>
      {labelAs === 'label' ? (
        <label id={ids.labelId} htmlFor={ids.inputId} className={labelClass}>
          {labelContent}
        </label>
      ) : (
        <span id={ids.labelId} className={labelClass}>
          {labelContent}
        </span>
      )}
      {children}
      {hasContent(error) ? (
        <p id={ids.errorId} className="k-field__error">
          <CircleAlert className="k-field__error-icon" aria-hidden="true" />
          <span>{error}</span>
        </p>
      ) : (
        hasContent(hint) && (
          <p id={ids.hintId} className="k-field__hint">
            {hint}
          </p>
        )
      )}
    </div>
  );
}

interface InputBoxProps {
  size: FieldSize;
  invalid: boolean;
  disabled?: boolean;
  start?: ReactNode;
  end?: ReactNode;
  children: ReactNode;
}

/** The bordered box around an input, with optional adornments inside it. */
export function InputBox({ size, invalid, disabled = false, start, end, children }: InputBoxProps) {
  return (
    <div
      className={cx(
        'k-input',
        `k-input--${size}`,
        invalid && 'k-input--invalid',
        disabled && 'k-input--disabled',
      )}
    >
      {start !== undefined && <span className="k-input__adornment">{start}</span>}
      {children}
      {end !== undefined && (
        <span className="k-input__adornment k-input__adornment--end">{end}</span>
      )}
    </div>
  );
}
