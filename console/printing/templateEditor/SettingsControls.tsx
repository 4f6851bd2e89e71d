import { ChevronDown } from 'lucide-react';
import { useId, useState, type ReactNode } from 'react';
import { NumberField, Select, Switch, TextField, cx } from '../../ui';
import { COLOUR_HINT, isHexColour, pickerColour } from './colourText';
import { shownValue, type ControlDef, type ControlValue } from './controlDef';
import { snapToRange, stepDecimals, type NumberRange } from './settingsEdits';

/** A titled group of settings that opens and closes; read-only groups still open. */
export function SettingsGroup({
  title,
  defaultOpen = false,
  readOnly = false,
  children,
}: {
  title: string;
  defaultOpen?: boolean;
  readOnly?: boolean;
  children: ReactNode;
}) {
  const [open, setOpen] = useState(defaultOpen);
  const bodyId = `settings-group${useId().replace(/:/g, '')}`;
  return (
    <section className={cx('settings-group', open && 'settings-group--open')}>
      <h3 className="settings-group__heading">
        <button
          type="button"
          className="settings-group__toggle"
          aria-expanded={open}
          aria-controls={bodyId}
          onClick={() => {
            setOpen(!open);
          }}
        >
          <span>{title}</span>
          <ChevronDown className="settings-group__chevron" aria-hidden="true" />
        </button>
      </h3>
      {open && (
        // A disabled fieldset shuts every control inside it at once.
        <fieldset id={bodyId} className="settings-group__body" disabled={readOnly}>
          {children}
        </fieldset>
      )}
    </section>
  );
}

/** A number setting kept to its limits and steps. */
export function NumberControl({
  label,
  value,
  range,
  unit,
  onChange,
}: {
  label: string;
  value: number;
  range: NumberRange;
  unit?: string;
  onChange: (value: number) => void;
}) {
  return (
    <NumberField
      label={label}
      value={value}
      min={range.min}
      max={range.max}
      step={range.step}
      decimals={stepDecimals(range.step)}
      unit={unit}
      stepper
      onChange={(next) => {
        if (next !== null) onChange(snapToRange(next, range));
      }}
    />
  );
}

/** A setting chosen from a few values. */
export function ChoiceControl<T extends string>({
  label,
  value,
  options,
  onChange,
}: {
  label: string;
  value: T;
  options: readonly { value: T; label: string }[];
  onChange: (value: T) => void;
}) {
  return (
    <Select
      label={label}
      value={value}
      options={options}
      onChange={(next) => {
        const chosen = options.find((option) => option.value === next);
        if (chosen !== undefined) onChange(chosen.value);
      }}
    />
  );
}

/** A text setting. */
export function TextControl({
  label,
  value,
  placeholder,
  maxLength,
  onChange,
}: {
  label: string;
  value: string;
  placeholder?: string;
  maxLength?: number;
  onChange: (value: string) => void;
}) {
  return (
    <TextField
      label={label}
      value={value}
      placeholder={placeholder}
      maxLength={maxLength}
      onChange={(event) => {
        onChange(event.target.value);
      }}
    />
  );
}

/**
 * A colour setting: a picker beside the hex text. Typed text reaches the settings only
 * once it is a colour; until then the field says what it expects.
 */
export function ColourControl({
  label,
  value,
  onChange,
}: {
  label: string;
  value: string;
  onChange: (value: string) => void;
}) {
  const [draft, setDraft] = useState<string | null>(null);
  const shown = draft ?? value;
  const invalid = draft !== null && !isHexColour(draft);
  return (
    <TextField
      label={label}
      value={shown}
      spellCheck={false}
      autoComplete="off"
      error={invalid ? COLOUR_HINT : undefined}
      start={
        <input
          type="color"
          className="colour-control__swatch"
          aria-label={`${label} picker`}
          value={pickerColour(value)}
          onChange={(event) => {
            setDraft(null);
            onChange(event.target.value);
          }}
        />
      }
      onChange={(event) => {
        const text = event.target.value;
        setDraft(text);
        if (isHexColour(text)) onChange(text.trim());
      }}
      onBlur={() => {
        if (draft !== null && isHexColour(draft)) setDraft(null);
      }}
    />
  );
}

/** The control a description asks for, showing the stored value and reporting each change. */
export function ControlField({
  control,
  stored,
  onChange,
}: {
  control: ControlDef;
  stored: unknown;
  onChange: (value: ControlValue) => void;
}) {
  const value = shownValue(control, stored);
  const { label } = control;
  switch (control.kind) {
    case 'colour':
      return <ColourControl label={label} value={String(value)} onChange={onChange} />;
    case 'text':
      return (
        <TextControl
          label={label}
          value={String(value)}
          placeholder={control.placeholder}
          onChange={onChange}
        />
      );
    case 'switch':
      return <Switch label={label} checked={value === true} onCheckedChange={onChange} />;
    case 'number':
      return (
        <NumberControl
          label={label}
          value={Number(value)}
          range={control.range}
          unit={control.unit}
          onChange={onChange}
        />
      );
    case 'choice':
      return (
        <ChoiceControl
          label={label}
          value={String(value)}
          options={control.options}
          onChange={onChange}
        />
      );
  }
}
