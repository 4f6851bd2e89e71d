import * as RadixCheckbox from '@radix-ui/react-checkbox';
import { Check, Minus } from 'lucide-react';
import { useId, type ReactNode } from 'react';
import { cx } from '../internal/cx';
import './Checkbox.css';

export interface CheckboxProps {
  label: ReactNode;
  description?: ReactNode;
  /** `indeterminate` shows a dash, as for "select all" when only some rows are chosen. */
  checked: boolean | 'indeterminate';
  onCheckedChange: (checked: boolean) => void;
  disabled?: boolean;
  /** Keeps the label for screen readers only (a checkbox in a table row). */
  hideLabel?: boolean;
  id?: string;
  name?: string;
  className?: string;
}

export function Checkbox({
  label,
  description,
  checked,
  onCheckedChange,
  disabled,
  hideLabel = false,
  id,
  name,
  className,
}: CheckboxProps) {
  const generated = useId();
  const boxId = id ?? `k-checkbox${generated.replace(/:/g, '')}`;
  const descriptionId = `${boxId}-description`;
  return (
    <div className={cx('k-checkbox', disabled === true && 'k-checkbox--disabled', className)}>
      <RadixCheckbox.Root
        id={boxId}
        name={name}
        className="k-checkbox__box"
        checked={checked}
        onCheckedChange={(next) => {
          onCheckedChange(next === true);
        }}
        disabled={disabled}
        aria-describedby={description !== undefined ? descriptionId : undefined}
      >
        <RadixCheckbox.Indicator className="k-checkbox__indicator">
          {checked === 'indeterminate' ? (
            <Minus aria-hidden="true" />
          ) : (
            <Check aria-hidden="true" />
          )}
        </RadixCheckbox.Indicator>
      </RadixCheckbox.Root>
      <span className={cx('k-checkbox__text', hideLabel && 'k-visually-hidden')}>
        <label className="k-checkbox__label" htmlFor={boxId}>
          {label}
        </label>
        {description !== undefined && (
          <span id={descriptionId} className="k-checkbox__description">
            {description}
          </span>
        )}
      </span>
    </div>
  );
}
