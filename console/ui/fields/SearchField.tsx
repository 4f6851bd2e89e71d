import { Search, X } from 'lucide-react';
import { useRef, type ComponentPropsWithoutRef, type KeyboardEvent } from 'react';
import { IconButton } from '../actions/IconButton';
import {
  FieldFrame,
  InputBox,
  fieldDescription,
  hasContent,
  useFieldIds,
  type FieldProps,
} from './Field';

export interface SearchFieldProps
  extends
    Omit<FieldProps, 'required'>,
    Omit<
      ComponentPropsWithoutRef<'input'>,
      'size' | 'id' | 'className' | 'required' | 'value' | 'onChange' | 'type'
    > {
  value: string;
  onChange: (value: string) => void;
  /** Label of the clear button, read by screen readers. */
  clearLabel?: string;
}

/** A search box with a clear button; Escape clears it too. */
export function SearchField({
  label,
  hideLabel = true,
  hint,
  error,
  size = 'md',
  id,
  className,
  value,
  onChange,
  clearLabel = 'Clear search',
  disabled,
  placeholder,
  onKeyDown,
  ...inputProps
}: SearchFieldProps) {
  const ids = useFieldIds(id);
  const inputRef = useRef<HTMLInputElement>(null);
  const invalid = hasContent(error);

  const clear = () => {
    onChange('');
    inputRef.current?.focus();
  };

  const handleKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    onKeyDown?.(event);
    if (!event.defaultPrevented && event.key === 'Escape' && value !== '') {
      event.preventDefault();
      onChange('');
    }
  };

  return (
    <FieldFrame
      ids={ids}
      label={label}
      hideLabel={hideLabel}
      hint={hint}
      error={error}
      className={className}
    >
      <InputBox
        size={size}
        invalid={invalid}
        disabled={disabled}
        start={<Search aria-hidden="true" />}
        end={
          value !== '' && disabled !== true ? (
            <IconButton aria-label={clearLabel} icon={<X />} size="sm" onClick={clear} />
          ) : undefined
        }
      >
        <input
          {...inputProps}
          ref={inputRef}
          id={ids.inputId}
          type="search"
          autoComplete="off"
          placeholder={placeholder ?? label}
          disabled={disabled}
          value={value}
          className="k-input__control"
          aria-invalid={invalid || undefined}
          aria-describedby={fieldDescription(ids, hint, error)}
          onChange={(event) => {
            onChange(event.target.value);
          }}
          onKeyDown={handleKeyDown}
        />
      </InputBox>
    </FieldFrame>
  );
}
