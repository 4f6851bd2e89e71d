import { lazy, Suspense, type CSSProperties } from 'react';
import {
  FieldFrame,
  fieldDescription,
  hasContent,
  useFieldIds,
  type FieldProps,
} from '../fields/Field';
import './RichTextField.css';

// The editor library is large next to the rest of a screen: it loads with the first rich-text
// field shown, not with the screen that holds one.
const RichTextEditor = lazy(() =>
  import('./RichTextEditor').then((module) => ({ default: module.RichTextEditor })),
);

export interface RichTextFieldProps extends Omit<FieldProps, 'size'> {
  /** HTML; sanitised before it is shown. */
  value: string;
  /** Sanitised HTML, or '' when the field holds no text. Called only for the seller's own
   * edits, never for a value that merely arrived, so a loaded form stays unchanged. */
  onChange: (html: string) => void;
  placeholder?: string;
  /** Height of the writing area in pixels, before it grows with the text. */
  minHeight?: number;
  disabled?: boolean;
}

/**
 * A labelled rich-text field: paragraphs, bold, italic, two heading levels, bulleted and
 * numbered lists, and links. HTML in, HTML out; both pass the allow-list sanitiser.
 */
export function RichTextField({
  label,
  hideLabel,
  hint,
  error,
  required = false,
  id,
  className,
  value,
  onChange,
  placeholder = '',
  minHeight = 120,
  disabled = false,
}: RichTextFieldProps) {
  const ids = useFieldIds(id);
  const invalid = hasContent(error);
  const loading = { '--k-rich-text-min-height': `${minHeight}px` } as CSSProperties;
  return (
    <FieldFrame
      ids={ids}
      label={label}
      hideLabel={hideLabel}
      hint={hint}
      error={error}
      required={required}
      className={className}
      // The editable area is not a form control a <label for> can point at.
      labelAs="span"
    >
      <Suspense
        fallback={
          <div
            className="k-rich-text k-rich-text--loading"
            style={loading}
            aria-busy="true"
            aria-labelledby={ids.labelId}
          />
        }
      >
        <RichTextEditor
          editorId={ids.inputId}
          labelId={ids.labelId}
          describedBy={fieldDescription(ids, hint, error)}
          value={value}
          onChange={onChange}
          placeholder={placeholder}
          minHeight={minHeight}
          disabled={disabled}
          invalid={invalid}
          required={required}
        />
      </Suspense>
    </FieldFrame>
  );
}
