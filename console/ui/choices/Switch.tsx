import * as RadixSwitch from '@radix-ui/react-switch';
import { useId, type ReactNode } from 'react';
import { cx } from '../internal/cx';
import './Switch.css';

export interface SwitchProps {
  label: string;
  description?: ReactNode;
  checked: boolean;
  onCheckedChange: (checked: boolean) => void;
  disabled?: boolean;
  id?: string;
  className?: string;
}

/** An on/off setting that takes effect at once: label and description left, switch right. */
export function Switch({
  label,
  description,
  checked,
  onCheckedChange,
  disabled,
  id,
  className,
}: SwitchProps) {
  const generated = useId();
  const switchId = id ?? `k-switch${generated.replace(/:/g, '')}`;
  const descriptionId = `${switchId}-description`;
  return (
    <div className={cx('k-switch', disabled === true && 'k-switch--disabled', className)}>
      <span className="k-switch__text">
        <label className="k-switch__label" htmlFor={switchId}>
          {label}
        </label>
        {description !== undefined && (
          <span id={descriptionId} className="k-switch__description">
            {description}
          </span>
        )}
      </span>
      <RadixSwitch.Root
        id={switchId}
        className="k-switch__control"
        checked={checked}
        onCheckedChange={onCheckedChange}
        disabled={disabled}
        aria-describedby={description !== undefined ? descriptionId : undefined}
      >
        <RadixSwitch.Thumb className="k-switch__thumb" />
      </RadixSwitch.Root>
    </div>
  );
}
