/**
 * Descriptions of the editor's controls: what kind of control edits a field, its label and
 * its limits. The settings panel and the block editor are tables of these, drawn by one
 * component per kind.
 */
import type { NumberRange } from './settingsEdits';

export interface ChoiceOption<T extends string = string> {
  value: T;
  label: string;
}

interface Named {
  /** The stored field the control writes. */
  field: string;
  label: string;
}

export type ControlDef = Named &
  (
    | { kind: 'colour' }
    | { kind: 'text'; placeholder?: string }
    | { kind: 'switch' }
    | { kind: 'number'; range: NumberRange; unit?: string; fallback?: number }
    | { kind: 'choice'; options: readonly ChoiceOption[]; fallback?: string }
  );

/** What a control writes: text for colour, text and choice, a number, or on/off. */
export type ControlValue = string | number | boolean;

/** The stored value as the control shows it: a value of the wrong type shows the fallback. */
export function shownValue(control: ControlDef, stored: unknown): ControlValue {
  switch (control.kind) {
    case 'colour':
    case 'text':
      return typeof stored === 'string' ? stored : '';
    case 'switch':
      return stored === true;
    case 'number':
      return typeof stored === 'number' ? stored : (control.fallback ?? control.range.min);
    case 'choice':
      return (
        control.options.find((option) => option.value === stored)?.value ??
        control.fallback ??
        control.options[0]?.value ??
        ''
      );
  }
}
