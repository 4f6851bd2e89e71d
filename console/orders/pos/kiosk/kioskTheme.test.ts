import { describe, expect, it } from 'vitest';
import {
  KIOSK_THEME_COLORS_KEY,
  THEME_DEFAULT_COLORS,
  kioskColorVars,
  liveThemeColors,
  loadKioskColors,
  luminance,
  type KioskColors,
} from './kioskTheme';

const SHOP: KioskColors = {
  primary: '#b5179e',
  background: '#fff8e7',
  text: '#2b2118',
  muted: '#7a6a58',
  accent: '#f77f00',
};

const theme = (id: string, status: string, colors: unknown = SHOP) => ({
  _id: id,
  status,
  settings: { colors },
});

describe('the live theme colours', () => {
  it.each([
    [
      'the theme named by live_theme_id',
      {
        themes: [theme('a', 'live', { primary: '#000000' }), theme('b', 'draft')],
        live_theme_id: 'b',
      },
      SHOP,
    ],
    [
      'else the first with status live',
      { themes: [theme('a', 'draft', { primary: '#000000' }), theme('b', 'live')] },
      SHOP,
    ],
    ['a bare list', [theme('b', 'live')], SHOP],
    [
      'defaults for colours left out or unreadable',
      { themes: [theme('a', 'live', { primary: '#ABC', text: 'red', accent: 42 })] },
      { ...THEME_DEFAULT_COLORS, primary: '#aabbcc' },
    ],
    [
      'defaults for a theme without settings',
      { themes: [{ _id: 'a', status: 'live' }] },
      THEME_DEFAULT_COLORS,
    ],
    ['nothing without a live theme', { themes: [theme('a', 'draft')], live_theme_id: null }, null],
    ['nothing from an answer of another shape', { error: 'nope' }, null],
  ])('picks %s', (_, answer, expected) => {
    expect(liveThemeColors(answer)).toEqual(expected);
  });
});

describe('loading the kiosk colours', () => {
  function storage(initial: Record<string, string> = {}) {
    const values = new Map(Object.entries(initial));
    return {
      values,
      read: (key: string) => values.get(key) ?? null,
      write: (key: string, value: string) => (values.set(key, value), true),
    };
  }
  const answering = (data: unknown) => () => Promise.resolve({ data });
  const failing = () => Promise.reject(new Error('Network Error'));

  it('caches the live colours it loads', async () => {
    const device = storage();
    await expect(
      loadKioskColors(answering({ themes: [theme('a', 'live')] }), device),
    ).resolves.toEqual(SHOP);
    expect(JSON.parse(device.values.get(KIOSK_THEME_COLORS_KEY) ?? '')).toEqual(SHOP);
  });

  it.each([
    ['the cached colours', JSON.stringify(SHOP), SHOP],
    ['the console colours without a cache', undefined, null],
    ['the console colours over a damaged cache', '{"primary":"#fff"', null],
    [
      'the console colours over a cache missing a colour',
      JSON.stringify({ ...SHOP, accent: undefined }),
      null,
    ],
  ])('falls back to %s when the themes cannot be loaded', async (_, cached, expected) => {
    const device = storage(cached === undefined ? {} : { [KIOSK_THEME_COLORS_KEY]: cached });
    await expect(loadKioskColors(failing, device)).resolves.toEqual(expected);
  });

  it('drops the cache once the shop has no live theme', async () => {
    const device = storage({ [KIOSK_THEME_COLORS_KEY]: JSON.stringify(SHOP) });
    await expect(loadKioskColors(answering({ themes: [] }), device)).resolves.toBeNull();
    await expect(loadKioskColors(failing, device)).resolves.toBeNull();
  });
});

describe('the kiosk colour variables', () => {
  it('sets nothing for the console colours', () => {
    expect(kioskColorVars(null)).toEqual({});
  });

  it.each([
    ['a dark primary', '#111827', '#ffffff'],
    ['a light primary', '#ffd60a', '#111827'],
    ['a mid green', '#0f6e56', '#ffffff'],
  ])('puts readable text on %s', (_, primary, onBrand) => {
    const vars = kioskColorVars({ ...SHOP, primary });
    expect(vars['--color-brand']).toBe(primary);
    expect(vars['--color-on-brand']).toBe(onBrand);
    // The pressed shade differs visibly from the colour itself.
    const hover = vars['--color-brand-hover'] ?? '';
    expect(Math.abs(luminance(hover) - luminance(primary))).toBeGreaterThan(0.005);
    expect(vars['--kiosk-header-bg']).toBe(SHOP.background);
  });
});
