/**
 * Edits a seller makes to a template's settings in the editor. Each returns new settings
 * and leaves the old ones untouched, so the editor can compare and discard.
 */
import {
  MAX_BLOCKS,
  SPACER_HEIGHT_RANGE,
  createBlock,
  type BlockKind,
  type TemplateBlock,
} from '../templates/blocks';
import {
  NUMBER_RANGES,
  type PaperSize,
  type SettingsSection,
  type TemplateSettings,
} from '../templates/settings';

export interface NumberRange {
  min: number;
  max: number;
  step: number;
}

const R = NUMBER_RANGES;

/** The editor's number controls, with the limits and steps the seller may choose from. */
export const NUMBER_CONTROLS = {
  body_size_px: { ...R.body_size_px, step: 1 },
  heading_size_px: { ...R.heading_size_px, step: 1 },
  totals_size_px: { ...R.totals_size_px, step: 1 },
  label_letter_spacing_px: { ...R.label_letter_spacing_px, step: 0.1 },
  logo_max_width_px: { ...R.logo_max_width_px, step: 4 },
  logo_max_height_px: { ...R.logo_max_height_px, step: 2 },
  title_size_px: { ...R.title_size_px, step: 1 },
  validity_days: { ...R.validity_days, step: 1 },
  height_px: SPACER_HEIGHT_RANGE,
} as const satisfies Record<string, NumberRange>;

const PAGE_MARGIN: NumberRange = { ...R.page_margin_mm, step: 1 };
const RECEIPT_PAGE_MARGIN: NumberRange = { ...R.receipt_page_margin_mm, step: 1 };

/** The page margin's limits on the paper: narrower on an 80 mm roll. */
export function marginRange(paper: PaperSize): NumberRange {
  return paper === 'receipt' ? RECEIPT_PAGE_MARGIN : PAGE_MARGIN;
}

/** Digits after the point that a step has (0.1 has one). */
export function stepDecimals(step: number): number {
  const text = String(step);
  const point = text.indexOf('.');
  return point === -1 ? 0 : text.length - point - 1;
}

/** The value kept inside the range and on its steps (counted from the minimum). */
export function snapToRange(value: number, range: NumberRange): number {
  const inside = Math.min(range.max, Math.max(range.min, value));
  const steps = Math.round((inside - range.min) / range.step);
  const snapped = Math.min(range.max, range.min + steps * range.step);
  return Number(snapped.toFixed(stepDecimals(range.step)));
}

type SectionOf<S extends SettingsSection> = TemplateSettings[S];

/**
 * The settings with one field of a section changed. Changing the paper also brings the
 * page margin inside the new paper's limits: 16 mm cannot stay on a receipt roll.
 */
export function withField<S extends SettingsSection, K extends keyof SectionOf<S>>(
  settings: TemplateSettings,
  section: S,
  field: K,
  value: SectionOf<S>[K],
): TemplateSettings {
  const next: TemplateSettings = {
    ...settings,
    [section]: { ...settings[section], [field]: value },
  };
  if (section === 'branding' && field === 'paper_size') {
    const margin = snapToRange(next.branding.page_margin_mm, marginRange(next.branding.paper_size));
    next.branding = { ...next.branding, page_margin_mm: margin };
  }
  return next;
}

/** The settings with a new block of the kind at the end, unless the list is full. */
export function withBlockAdded(settings: TemplateSettings, kind: BlockKind): TemplateSettings {
  if (settings.blocks.length >= MAX_BLOCKS) return settings;
  return { ...settings, blocks: [...settings.blocks, createBlock(kind)] };
}

export function withBlockRemoved(settings: TemplateSettings, id: string): TemplateSettings {
  return { ...settings, blocks: settings.blocks.filter((block) => block.id !== id) };
}

/** The settings with fields of one block changed; its id and kind stay. */
export function withBlockChanged(
  settings: TemplateSettings,
  id: string,
  fields: Record<string, unknown>,
): TemplateSettings {
  return {
    ...settings,
    blocks: settings.blocks.map((block) =>
      block.id === id ? { ...block, ...fields, id: block.id, kind: block.kind } : block,
    ),
  };
}

function field(block: TemplateBlock, name: string): string {
  const value = block[name];
  return typeof value === 'string' ? value.trim() : '';
}

function named(prefix: string, value: string, fallback: string): string {
  return value === '' ? fallback : `${prefix}${value}`;
}

/** How the block list names a block. */
export function blockLabel(block: TemplateBlock): string {
  switch (block.kind) {
    case 'note':
      return named('Note — ', field(block, 'title'), 'Note');
    case 'bank_details':
      return field(block, 'title') || 'Bank details';
    case 'signature':
      return named('Signature — ', field(block, 'label'), 'Signature');
    case 'terms':
      return field(block, 'title') || 'Terms and conditions';
    case 'image':
      return named('Image — ', field(block, 'alt'), 'Image');
    case 'qr':
      return named('QR — ', field(block, 'caption'), 'QR code');
    case 'spacer': {
      const height = block.height_px;
      return `Spacer (${typeof height === 'number' ? height : 24} px)`;
    }
    case 'two_column':
      return named(
        'Two-column — ',
        field(block, 'left_title') || field(block, 'right_title'),
        'Two-column',
      );
    case 'key_value':
      return field(block, 'title') || 'Key / value list';
    case 'etims':
      return field(block, 'title') || 'KRA eTIMS';
    default:
      return block.kind;
  }
}
