import * as RadixSelect from '@radix-ui/react-select';
import { Check, ChevronDown } from 'lucide-react';
import { cx } from '../internal/cx';
import { FieldFrame, fieldDescription, hasContent, useFieldIds, type FieldProps } from './Field';
import './Select.css';

export interface SelectOption {
  /** Must not be empty: an empty value is how the select shows its placeholder. */
  value: string;
  label: string;
  disabled?: boolean;
}

export interface SelectProps extends FieldProps {
  options: readonly SelectOption[];
  value: string | undefined;
  onChange: (value: string) => void;
  placeholder?: string;
  disabled?: boolean;
  name?: string;
}

/** A labelled choice from a short list, opened as a listbox. */
export function Select({
  label,
  hideLabel,
  hint,
  error,
  required,
  size = 'md',
  id,
  className,
  options,
  value,
  onChange,
  placeholder = 'Choose…',
  disabled,
  name,
}: SelectProps) {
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
      <RadixSelect.Root
        value={value}
        onValueChange={onChange}
        disabled={disabled}
        name={name}
        required={required}
      >
        <RadixSelect.Trigger
          id={ids.inputId}
          className={cx('k-select', `k-select--${size}`, invalid && 'k-select--invalid')}
          aria-labelledby={ids.labelId}
          aria-invalid={invalid || undefined}
          aria-describedby={fieldDescription(ids, hint, error)}
        >
          <span className="k-select__value">
            <RadixSelect.Value placeholder={placeholder} />
          </span>
          <RadixSelect.Icon className="k-select__chevron">
            <ChevronDown aria-hidden="true" />
          </RadixSelect.Icon>
        </RadixSelect.Trigger>
        <RadixSelect.Portal>
          <RadixSelect.Content
            className="k-select__menu"
            position="popper"
            sideOffset={4}
            collisionPadding={8}
          >
            <RadixSelect.Viewport className="k-select__viewport">
              {options.map((option) => (
                <RadixSelect.Item
                  key={option.value}
                  value={option.value}
                  disabled={option.disabled}
                  className="k-select__option"
                >
                  <RadixSelect.ItemText>{option.label}</RadixSelect.ItemText>
                  <RadixSelect.ItemIndicator className="k-select__check">
                    <Check aria-hidden="true" />
                  </RadixSelect.ItemIndicator>
                </RadixSelect.Item>
              ))}
            </RadixSelect.Viewport>
          </RadixSelect.Content>
        </RadixSelect.Portal>
      </RadixSelect.Root>
    </FieldFrame>
  );
}
