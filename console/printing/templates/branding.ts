/**
 * A template's branding as the sheet applies it: CSS variables on the sheet element, the
 * sheet's paper class and the logo. Values from stored settings are kept inside the
 * editor's limits and to plain CSS, so a stored value can neither break the layout nor
 * add style rules of its own.
 */
import { imageUrl, trimmed, type DocumentSeller } from './documentData';
import { escapeHtml, safeUrl } from './html';
import {
  BRANDING_DEFAULTS,
  NUMBER_RANGES,
  type BrandingSettings,
  type HeadingWeight,
} from './settings';

export const SYSTEM_FONT_STACK =
  '-apple-system, BlinkMacSystemFont, "Segoe UI", Helvetica, Arial, sans-serif';

export const DEFAULT_FONT_FAMILY = 'Plus Jakarta Sans';

const HEADING_WEIGHTS: Record<HeadingWeight, number> = { regular: 400, semibold: 600, bold: 700 };

export function clamp(value: number, range: { min: number; max: number }): number {
  return Math.min(range.max, Math.max(range.min, value));
}

// Hex, rgb()/hsl() with plain figures, or a colour name: nothing that can end the value.
const SAFE_COLOUR = /^(?:#[0-9a-f]{3,8}|(?:rgb|rgba|hsl|hsla)\([0-9.,%\s/]+\)|[a-z]+)$/i;

function colour(value: string, fallback: string): string {
  const candidate = value.trim();
  return SAFE_COLOUR.test(candidate) ? candidate : fallback;
}

/** A family name reduced to characters that cannot leave a quoted CSS string. */
export function cleanFontFamily(family: string): string {
  return family
    .replace(/[^\p{L}\p{N} _.'-]/gu, '')
    .replace(/\s+/g, ' ')
    .trim();
}

/** The `--font-family` value: the family in quotes before the system stack. */
export function fontStack(family: string): string {
  const cleaned = cleanFontFamily(family);
  return `"${cleaned === '' ? DEFAULT_FONT_FAMILY : cleaned}", ${SYSTEM_FONT_STACK}`;
}

/** Page margin kept to the paper's range: narrower on a receipt roll. */
export function pageMarginMm(branding: BrandingSettings): number {
  const range =
    branding.paper_size === 'receipt'
      ? NUMBER_RANGES.receipt_page_margin_mm
      : NUMBER_RANGES.page_margin_mm;
  return clamp(branding.page_margin_mm, range);
}

/** The sheet's CSS variables as the text of a `style` attribute (not yet escaped). */
export function brandingStyle(branding: BrandingSettings): string {
  const fallback = BRANDING_DEFAULTS;
  const variables: [string, string][] = [
    ['--accent', colour(branding.accent_color, fallback.accent_color)],
    ['--text', colour(branding.text_color, fallback.text_color)],
    ['--muted', colour(branding.muted_color, fallback.muted_color)],
    ['--border', colour(branding.border_color, fallback.border_color)],
    ['--table-head-bg', colour(branding.table_header_bg, fallback.table_header_bg)],
    ['--section-bg', colour(branding.section_bg, fallback.section_bg)],
    ['--font-family', fontStack(branding.font_family)],
    ['--body-size', `${clamp(branding.body_size_px, NUMBER_RANGES.body_size_px)}px`],
    ['--heading-size', `${clamp(branding.heading_size_px, NUMBER_RANGES.heading_size_px)}px`],
    ['--totals-size', `${clamp(branding.totals_size_px, NUMBER_RANGES.totals_size_px)}px`],
    ['--heading-weight', String(HEADING_WEIGHTS[branding.heading_weight])],
    [
      '--label-spacing',
      `${clamp(branding.label_letter_spacing_px, NUMBER_RANGES.label_letter_spacing_px)}px`,
    ],
    ['--page-padding', `${pageMarginMm(branding)}mm`],
    ['--logo-max-w', `${logoWidth(branding)}px`],
    ['--logo-max-h', `${logoHeight(branding)}px`],
  ];
  return variables.map(([name, value]) => `${name}: ${value};`).join(' ');
}

/** "sheet receipt" on a receipt roll, "sheet letter" on US Letter, "sheet" on A4. */
export function sheetClass(branding: BrandingSettings): string {
  if (branding.paper_size === 'receipt') return 'sheet receipt';
  if (branding.paper_size === 'letter') return 'sheet letter';
  return 'sheet';
}

/** The opening tag of a sheet: its paper class, its branding and its language. */
export function sheetOpeningTag(branding: BrandingSettings, documentClass: string): string {
  return `<div class="${sheetClass(branding)} ${documentClass}" lang="${branding.language}" style="${escapeHtml(brandingStyle(branding))}">`;
}

function logoWidth(branding: BrandingSettings): number {
  return clamp(branding.logo_max_width_px, NUMBER_RANGES.logo_max_width_px);
}

function logoHeight(branding: BrandingSettings): number {
  return clamp(branding.logo_max_height_px, NUMBER_RANGES.logo_max_height_px);
}

/**
 * The store's logo: its banner for the horizontal style when it has one, else its logo,
 * else a grey box with the store name's first letter. Nothing when the logo is off.
 */
export function logoHtml(branding: BrandingSettings, seller: DocumentSeller): string {
  if (!branding.show_logo) return '';
  const width = logoWidth(branding);
  const height = logoHeight(branding);
  const align = branding.logo_align === 'center' ? 'center' : 'left';
  const banner = branding.logo_style === 'horizontal' ? imageUrl(seller.banner) : '';
  const source = safeUrl(banner !== '' ? banner : imageUrl(seller.logo));
  if (source !== null) {
    return (
      `<div class="logo logo-${align}"><img class="logo-image" src="${escapeHtml(source)}" alt="${escapeHtml(trimmed(seller.store_name))}"` +
      ` style="width: ${width}px; height: ${height}px; object-fit: contain; object-position: ${align} center;"></div>`
    );
  }
  const letter = Array.from(trimmed(seller.store_name))[0]?.toUpperCase() ?? 'L';
  const fontSize = Math.min(0.4 * height, 20);
  return (
    `<div class="logo logo-${align}"><div class="logo-placeholder" style="width: ${height}px; height: ${height}px; font-size: ${fontSize}px;">` +
    `${escapeHtml(letter)}</div></div>`
  );
}
