import { useRef, useState, type ClipboardEvent, type KeyboardEvent } from 'react';
import { cx } from '../internal/cx';
import {
  CODE_LENGTH,
  emptyCode,
  enterCode,
  eraseCode,
  isCodeComplete,
  type CodeState,
} from './codeEntry';
import { FieldFrame, fieldDescription, hasContent, useFieldIds } from './Field';
import './CodeInput.css';

export interface CodeInputProps {
  label: string;
  hint?: string;
  error?: string;
  /** Called with the six digits whenever an entry leaves every box filled. */
  onComplete?: (code: string) => void;
  /** Called with the digits typed so far (blanks for empty boxes are left out). */
  onChange?: (code: string) => void;
  disabled?: boolean;
  autoFocus?: boolean;
  id?: string;
  className?: string;
}

/** Six single-digit boxes for a one-time code, with paste and Backspace handled box to box. */
export function CodeInput({
  label,
  hint,
  error,
  onComplete,
  onChange,
  disabled = false,
  autoFocus = false,
  id,
  className,
}: CodeInputProps) {
  const ids = useFieldIds(id);
  const [digits, setDigits] = useState<readonly string[]>(() => emptyCode(CODE_LENGTH));
  const boxes = useRef<(HTMLInputElement | null)[]>([]);
  const invalid = hasContent(error);

  const apply = (next: CodeState) => {
    const box = boxes.current[next.focus];
    box?.focus();
    box?.select();
    if (next.digits === digits) return;
    setDigits(next.digits);
    onChange?.(next.digits.join(''));
    if (isCodeComplete(next.digits)) onComplete?.(next.digits.join(''));
  };

  const handleInput = (index: number, typed: string) => {
    // A box normally holds its digit selected, so typing replaces it; if the caret sat after
    // the old digit instead, the box now reads old + new: keep only the new one.
    const previous = digits[index] ?? '';
    const text =
      previous !== '' && typed.length === 2 && typed.includes(previous)
        ? typed.replace(previous, '')
        : typed;
    apply(enterCode(digits, index, text));
  };

  const handleKeyDown = (index: number, event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Backspace' || event.key === 'Delete') {
      event.preventDefault();
      apply(event.key === 'Backspace' ? eraseCode(digits, index) : eraseHere(digits, index));
    } else if (event.key === 'ArrowLeft' && index > 0) {
      event.preventDefault();
      apply({ digits, focus: index - 1 });
    } else if (event.key === 'ArrowRight' && index < CODE_LENGTH - 1) {
      event.preventDefault();
      apply({ digits, focus: index + 1 });
    }
  };

  const handlePaste = (index: number, event: ClipboardEvent<HTMLInputElement>) => {
    event.preventDefault();
    apply(enterCode(digits, index, event.clipboardData.getData('text')));
  };

  return (
    <FieldFrame
      ids={ids}
      label={label}
      hint={hint}
      error={error}
      labelAs="span"
      className={className}
    >
      <div
        className="k-code-input"
        role="group"
        aria-labelledby={ids.labelId}
        aria-describedby={fieldDescription(ids, hint, error)}
      >
        {digits.map((digit, index) => (
          <input
            // The boxes are a fixed row; their position is their identity.
            key={index}
            ref={(element) => {
              boxes.current[index] = element;
            }}
            id={index === 0 ? ids.inputId : undefined}
            className={cx('k-code-input__box', invalid && 'k-code-input__box--invalid')}
            type="text"
            inputMode="numeric"
            pattern="[0-9]*"
            autoComplete={index === 0 ? 'one-time-code' : 'off'}
            autoFocus={autoFocus && index === 0}
            maxLength={CODE_LENGTH}
            disabled={disabled}
            value={digit}
            aria-label={`Digit ${index + 1} of ${CODE_LENGTH}`}
            aria-invalid={invalid || undefined}
            onChange={(event) => {
              handleInput(index, event.target.value);
            }}
            onKeyDown={(event) => {
              handleKeyDown(index, event);
            }}
            onPaste={(event) => {
              handlePaste(index, event);
            }}
            onFocus={(event) => {
              event.currentTarget.select();
            }}
          />
        ))}
      </div>
    </FieldFrame>
  );
}

function eraseHere(digits: readonly string[], index: number): CodeState {
  const next = [...digits];
  next[index] = '';
  return { digits: next, focus: index };
}
