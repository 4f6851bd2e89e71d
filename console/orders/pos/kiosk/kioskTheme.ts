/**
 * The kiosk dresses in the colours of the seller's live storefront theme, so a customer
 * at the self-checkout sees the shop's own look. The colours are cached on the device
 * for the days the backend cannot be reached; without theme or cache the console's own
 * colours stay.
 */
import { isRecord, parseJson } from '../../../core/json';
import type { KioskStorage } from './kioskPin';

export const KIOSK_THEME_COLORS_KEY = 'kiosk_theme_colors';

/** The storefront theme's colours, as `#rrggbb`. */
export interface KioskColors {
  primary: string;
  background: string;
  text: string;
  muted: string;
  accent: string;
}

/** A theme's colours where its settings leave them out. */
export const THEME_DEFAULT_COLORS: KioskColors = {
  primary: '#111827',
  background: '#ffffff',
  text: '#111827',
  muted: '#6b7280',
  accent: '#2c6ecb',
};

const COLOR_NAMES = ['primary', 'background', 'text', 'muted', 'accent'] as const;

/** `#rgb` or `#rrggbb` as lower-case `#rrggbb`; null for anything else. */
export function hexColor(value: unknown): string | null {
  if (typeof value !== 'string') return null;
  const text = value.trim().toLowerCase();
  if (/^#[0-9a-f]{6}$/.test(text)) return text;
  if (/^#[0-9a-f]{3}$/.test(text)) {
    const [red, green, blue] = [text[1], text[2], text[3]];
    return `#${red}${red}${green}${green}${blue}${blue}`;
  }
  return null;
}

function colorsOf(settings: unknown): KioskColors {
  const colors = isRecord(settings) && isRecord(settings.colors) ? settings.colors : {};
  const picked = { ...THEME_DEFAULT_COLORS };
  for (const name of COLOR_NAMES) picked[name] = hexColor(colors[name]) ?? picked[name];
  return picked;
}

/**
 * The live theme's colours from a `themeAPI.list` answer (`themes` and `live_theme_id`,
 * or a bare list): the theme named live, else the first whose status is "live"; null
 * when the seller has no live theme.
 */
export function liveThemeColors(answer: unknown): KioskColors | null {
  const themes = Array.isArray(answer)
    ? answer
    : isRecord(answer) && Array.isArray(answer.themes)
      ? answer.themes
      : [];
  const records = themes.filter(isRecord);
  const liveId = isRecord(answer) ? answer.live_theme_id : undefined;
  const live =
    (typeof liveId === 'string' && liveId !== ''
      ? records.find((theme) => theme._id === liveId)
      : undefined) ?? records.find((theme) => theme.status === 'live');
  return live === undefined ? null : colorsOf(live.settings);
}

/** Colours read back from the device; null when missing or not in the stored shape. */
export function parseCachedColors(text: string | null): KioskColors | null {
  if (text === null) return null;
  const value = parseJson(text);
  if (!isRecord(value)) return null;
  const colors = { ...THEME_DEFAULT_COLORS };
  for (const name of COLOR_NAMES) {
    const color = hexColor(value[name]);
    if (color === null) return null;
    colors[name] = color;
  }
  return colors;
}

/**
 * Loads the live theme's colours and caches them; when the list cannot be loaded the
 * cached colours serve. Null means the console's own colours.
 */
export async function loadKioskColors(
  listThemes: () => Promise<{ data: unknown }>,
  storage: KioskStorage,
): Promise<KioskColors | null> {
  let answer: unknown;
  try {
    answer = (await listThemes()).data;
  } catch {
    return parseCachedColors(storage.read(KIOSK_THEME_COLORS_KEY));
  }
  const colors = liveThemeColors(answer);
  // With no live theme there is no storefront look to keep for later either.
  storage.write(KIOSK_THEME_COLORS_KEY, colors === null ? '' : JSON.stringify(colors));
  return colors;
}

function channels(hex: string): [number, number, number] {
  return [1, 3, 5].map((start) => Number.parseInt(hex.slice(start, start + 2), 16)) as [
    number,
    number,
    number,
  ];
}

function toHex(rgb: readonly number[]): string {
  return `#${rgb.map((value) => Math.round(value).toString(16).padStart(2, '0')).join('')}`;
}

/** `hex` moved towards `toward` by `share` (0 to 1). */
function mix(hex: string, toward: string, share: number): string {
  const from = channels(hex);
  const to = channels(toward);
  return toHex(from.map((value, index) => value + ((to[index] ?? 0) - value) * share));
}

/** WCAG relative luminance, 0 (black) to 1 (white). */
export function luminance(hex: string): number {
  const [red, green, blue] = channels(hex).map((value) => {
    const unit = value / 255;
    return unit <= 0.03928 ? unit / 12.92 : ((unit + 0.055) / 1.055) ** 2.4;
  }) as [number, number, number];
  return 0.2126 * red + 0.7152 * green + 0.0722 * blue;
}

/** White or near-black, whichever reads better on `background`. */
export function readableOn(background: string): string {
  // 0.179 is where the contrast with white and with black are equal.
  return luminance(background) > 0.179 ? '#111827' : '#ffffff';
}

/**
 * The CSS variables the till root takes in kiosk mode. The storefront's primary colour
 * becomes the console's brand colour (buttons, selection); the header band takes the
 * storefront's background and text. Cards and fields keep the console's surfaces, so a
 * dark storefront never leaves dark text on a dark card.
 */
export function kioskColorVars(colors: KioskColors | null): Record<string, string> {
  if (colors === null) return {};
  const { primary } = colors;
  // Pressed states go darker, except on a colour already near black, where they lighten.
  const shade = luminance(primary) < 0.05 ? '#ffffff' : '#000000';
  return {
    '--color-brand': primary,
    '--color-brand-hover': mix(primary, shade, 0.12),
    '--color-brand-active': mix(primary, shade, 0.24),
    '--color-brand-soft': mix(primary, '#ffffff', 0.78),
    '--color-brand-subtle': mix(primary, '#ffffff', 0.9),
    '--color-on-brand': readableOn(primary),
    '--kiosk-header-bg': colors.background,
    '--kiosk-header-text': colors.text,
    '--kiosk-header-muted': colors.muted,
    '--kiosk-accent': colors.accent,
  };
}
