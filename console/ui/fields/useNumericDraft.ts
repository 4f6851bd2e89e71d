import {
  useLayoutEffect,
  useState,
  type ChangeEvent,
  type FocusEvent,
  type RefObject,
} from 'react';

export type DraftParse = { ok: true; value: number | null } | { ok: false; message: string };

interface NumericDraftOptions {
  /** The input, selected on focus. */
  inputRef: RefObject<HTMLInputElement | null>;
  value: number | null;
  onChange: (value: number | null) => void;
  /** Filters each keystroke (drops letters, extra decimals). */
  sanitize: (text: string) => string;
  parse: (text: string) => DraftParse;
  /** Text shown while the field is not focused, e.g. "1,234.50". */
  formatIdle: (value: number) => string;
  /** Text shown for editing, e.g. "1234.50". */
  formatEditing: (value: number) => string;
  onFocus?: ((event: FocusEvent<HTMLInputElement>) => void) | undefined;
  onBlur?: ((event: FocusEvent<HTMLInputElement>) => void) | undefined;
}

interface Draft {
  text: string;
  /** The value this text stood for when typed; a different value from the caller drops the draft. */
  basis: number | null;
}

/**
 * Keeps the text a person types apart from the number the caller holds: the caller only
 * ever receives a parsed number (or null for empty or unreadable text), while the field
 * shows exactly what was typed until it loses focus and is tidied.
 */
export function useNumericDraft({
  inputRef,
  value,
  onChange,
  sanitize,
  parse,
  formatIdle,
  formatEditing,
  onFocus,
  onBlur,
}: NumericDraftOptions) {
  const [draft, setDraft] = useState<Draft | null>(null);
  const [focused, setFocused] = useState(false);

  const activeDraft = draft?.basis === value ? draft : null;
  const shownText =
    activeDraft !== null
      ? activeDraft.text
      : value === null
        ? ''
        : focused
          ? formatEditing(value)
          : formatIdle(value);
  const parsed = activeDraft === null ? null : parse(activeDraft.text);
  const draftError = !focused && parsed !== null && !parsed.ok ? parsed.message : undefined;

  // Selecting on focus lets a cashier type over an amount instead of deleting it first.
  useLayoutEffect(() => {
    if (focused) inputRef.current?.select();
  }, [focused, inputRef]);

  const commit = (text: string) => {
    const result = parse(text);
    const next = result.ok ? result.value : null;
    setDraft({ text, basis: next });
    if (next !== value) onChange(next);
  };

  return {
    text: shownText,
    draftError,
    focused,
    /** Sets a new value from outside the keyboard (stepper buttons, arrow keys). */
    setValue: (next: number | null) => {
      setDraft(null);
      if (next !== value) onChange(next);
    },
    handlers: {
      onChange: (event: ChangeEvent<HTMLInputElement>) => {
        commit(sanitize(event.target.value));
      },
      onFocus: (event: FocusEvent<HTMLInputElement>) => {
        setFocused(true);
        onFocus?.(event);
      },
      onBlur: (event: FocusEvent<HTMLInputElement>) => {
        setFocused(false);
        // A readable draft gives way to the tidy form; an unreadable one stays to be fixed.
        if (parsed === null || parsed.ok) setDraft(null);
        onBlur?.(event);
      },
    },
  };
}
