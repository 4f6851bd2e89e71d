import { describe, expect, it } from 'vitest';
import { createBlock, type BlockKind } from '../templates/blocks';
import { TEMPLATES } from '../templates/documentTypes';
import { defaultSettings } from '../templates/settings';
import { BLOCK_FIELDS } from './blockFields';
import { shownValue, type ControlDef } from './controlDef';
import { SETTINGS_GROUPS, resolvedControl, settingValue } from './settingsLayout';

const WIDTH: ControlDef = {
  kind: 'choice',
  field: 'width',
  label: 'Width',
  options: [
    { value: 'small', label: 'Small' },
    { value: 'medium', label: 'Medium' },
  ],
  fallback: 'medium',
};
const HEIGHT: ControlDef = {
  kind: 'number',
  field: 'height_px',
  label: 'Height',
  range: { min: 8, max: 96, step: 4 },
  fallback: 24,
};

describe('a stored value from another console version', () => {
  it.each([
    ['a known choice', WIDTH, 'small', 'small'],
    ['an unknown choice', WIDTH, 'huge', 'medium'],
    ['a missing number', HEIGHT, undefined, 24],
    ['a number stored as text', HEIGHT, '40', 24],
    ['text stored as a number', { kind: 'text', field: 'title', label: 'Title' }, 7, ''],
    ['a switch stored as text', { kind: 'switch', field: 'show', label: 'Show' }, 'true', false],
  ] as const)('shows %s as the control can hold it', (_case, control, stored, shown) => {
    expect(shownValue(control, stored)).toBe(shown);
  });
});

// A control whose value does not survive being shown would rewrite the setting on sight.
describe.each(TEMPLATES.map((template) => [template.key]))('the %s settings panel', (type) => {
  const settings = defaultSettings(type);
  const controls = SETTINGS_GROUPS.filter((group) => group.appliesTo?.(type) ?? true).flatMap(
    (group) => group.controls,
  );

  it('shows every default value as it is stored', () => {
    for (const def of controls) {
      const stored = settingValue(def, settings);
      expect({
        field: def.field,
        shown: shownValue(resolvedControl(def, settings), stored),
      }).toEqual({
        field: def.field,
        shown: stored,
      });
    }
  });
});

describe.each(Object.keys(BLOCK_FIELDS) as BlockKind[])('a new %s block', (kind) => {
  it('shows every field the block starts with as it is stored', () => {
    const block = createBlock(kind);
    for (const control of BLOCK_FIELDS[kind]) {
      expect({ field: control.field, shown: shownValue(control, block[control.field]) }).toEqual({
        field: control.field,
        shown: block[control.field],
      });
    }
  });
});
