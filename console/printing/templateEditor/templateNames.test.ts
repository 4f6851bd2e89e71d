import { describe, expect, it } from 'vitest';
import type { PrintTemplate } from '../templates/templateRecord';
import { baseFromQuery, customTemplateName, savedName, templateRow } from './templateNames';
import { liveTheme, themeStyle, withThemeStyle } from './themeImport';
import { defaultSettings } from '../templates/settings';

const template = (fields: Partial<PrintTemplate>): PrintTemplate => ({
  _id: 't1',
  type: 'invoice',
  name: 'Duka invoice',
  settings: {},
  is_default: false,
  ...fields,
});

describe('template names', () => {
  it.each([
    ['packingSlip', 'packingSlip'],
    ['deliveryManifest', 'deliveryManifest'],
    ['packing_slip', 'invoice'],
    ['', 'invoice'],
    [null, 'invoice'],
  ])('base %j starts from %s', (query, base) => {
    expect(baseFromQuery(query)).toBe(base);
  });

  it('names a new template after its base', () => {
    expect(customTemplateName('pickList')).toBe('Pick list — custom');
  });

  it.each([
    ['  Invoice with logo ', 'Invoice with logo'],
    ['   ', null],
    ['', null],
  ])('saves %j as %j', (typed, saved) => {
    expect(savedName(typed)).toBe(saved);
  });
});

describe('template list rows', () => {
  it('shows the built-in layout of a type without templates', () => {
    expect(templateRow([template({ type: 'receipt' })], 'invoice')).toMatchObject({
      template: null,
      badge: 'Built-in',
      detail: 'Customer-facing invoice with line items, taxes and totals.',
    });
  });

  it('shows the default template of the type, else its first, with its date', () => {
    const first = template({ _id: 'a', updated_at: '2026-12-05T10:00:00Z' });
    const chosen = template({ _id: 'b', is_default: true, updated_at: '2026-03-01T09:00:00Z' });
    expect(templateRow([first, chosen], 'invoice')).toMatchObject({
      template: chosen,
      badge: 'Customized',
      detail: 'Last updated 01 Mar 2026',
    });
    expect(templateRow([first], 'invoice').detail).toBe('Last updated 05 Dec 2026');
  });

  it('falls back to the description when the template has no readable date', () => {
    expect(templateRow([template({ updated_at: 'soon' })], 'invoice').detail).toBe(
      'Customer-facing invoice with line items, taxes and totals.',
    );
  });
});

describe('importing the storefront theme', () => {
  const themes = [
    { _id: 'd1', status: 'draft', settings: { colors: { accent: '#ff0000' } } },
    {
      _id: 'l1',
      status: 'live',
      settings: {
        colors: { primary: '#0f6e56', text: '#222222', muted: '#777777' },
        typography: { heading_font: '"Playfair Display", Georgia, serif' },
      },
    },
  ];

  it.each([
    ['the theme named live', { themes, live_theme_id: 'd1' }, 'd1'],
    ['the first live theme without a named one', { themes }, 'l1'],
    ['the first live theme when the named one is gone', { themes, live_theme_id: 'x' }, 'l1'],
    ['none without a live theme', { themes: [themes[0]] }, null],
    ['none from an answer without themes', { live_theme_id: 'l1' }, null],
  ])('finds %s', (_case, answer, id) => {
    expect(liveTheme(answer)?._id ?? null).toBe(id);
  });

  it('takes the accent (else the primary), text and muted colours and the heading font', () => {
    const style = themeStyle(themes[1] ?? {});
    expect(style).toEqual({
      accent: '#0f6e56',
      text: '#222222',
      muted: '#777777',
      headingFont: 'Playfair Display',
    });
    const settings = withThemeStyle(defaultSettings('invoice'), style);
    expect(settings.branding).toMatchObject({
      accent_color: '#0f6e56',
      text_color: '#222222',
      muted_color: '#777777',
      font_family: 'Playfair Display',
      border_color: '#e4e5e7',
    });
  });

  it("uses the theme's own defaults for what its settings leave out", () => {
    expect(themeStyle({ settings: { typography: { font_family: 'Lato' } } })).toEqual({
      accent: '#2C6ECB',
      text: '#111827',
      muted: '#6b7280',
      headingFont: 'Lato',
    });
  });
});
