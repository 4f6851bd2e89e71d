/**
 * Taking a template's colours and heading font from the seller's live storefront theme.
 * Theme settings saved before a field existed lack it; the theme's own defaults apply.
 */
import { isRecord } from '../../core/json';
import type { TemplateSettings } from '../templates/settings';

export const NO_LIVE_THEME_MESSAGE =
  'No published storefront theme found. Publish a theme in Online store → Themes first.';

/** What a storefront theme shows when its settings leave a value out. */
const THEME_DEFAULTS = {
  primary: '#111827',
  text: '#111827',
  muted: '#6b7280',
  accent: '#2C6ECB',
  headingFont: 'Inter',
} as const;

export interface ThemeStyle {
  accent: string;
  text: string;
  muted: string;
  headingFont: string;
}

function textField(value: unknown): string | null {
  return typeof value === 'string' && value.trim() !== '' ? value.trim() : null;
}

/**
 * The live theme of a theme list answer (`themes` and `live_theme_id`): the theme with
 * that id, else the first whose status is "live", else null.
 */
export function liveTheme(answer: unknown): Record<string, unknown> | null {
  if (!isRecord(answer) || !Array.isArray(answer.themes)) return null;
  const themes = (answer.themes as unknown[]).filter(isRecord);
  const liveId = textField(answer.live_theme_id);
  return (
    (liveId === null ? undefined : themes.find((theme) => theme._id === liveId)) ??
    themes.find((theme) => theme.status === 'live') ??
    null
  );
}

/** A font setting reduced to its first family, without quotes ("Inter, sans-serif" → Inter). */
function firstFamily(value: string): string {
  return (value.split(',')[0] ?? '')
    .trim()
    .replace(/^["']|["']$/g, '')
    .trim();
}

/** The colours and heading font a template takes from the theme. */
export function themeStyle(theme: Record<string, unknown>): ThemeStyle {
  const settings = isRecord(theme.settings) ? theme.settings : {};
  const colors = isRecord(settings.colors) ? settings.colors : {};
  const typography = isRecord(settings.typography) ? settings.typography : {};
  const font =
    textField(typography.heading_font) ??
    textField(typography.font_family) ??
    THEME_DEFAULTS.headingFont;
  return {
    accent: textField(colors.accent) ?? textField(colors.primary) ?? THEME_DEFAULTS.accent,
    text: textField(colors.text) ?? THEME_DEFAULTS.text,
    muted: textField(colors.muted) ?? THEME_DEFAULTS.muted,
    headingFont: firstFamily(font) || THEME_DEFAULTS.headingFont,
  };
}

export function withThemeStyle(settings: TemplateSettings, style: ThemeStyle): TemplateSettings {
  return {
    ...settings,
    branding: {
      ...settings.branding,
      accent_color: style.accent,
      text_color: style.text,
      muted_color: style.muted,
      font_family: style.headingFont,
    },
  };
}
