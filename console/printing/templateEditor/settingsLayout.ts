/**
 * The settings panel as a table: its groups in order, which documents each applies to, and
 * the controls in each, every one naming the section and field it writes.
 */
import type { DocumentType } from '../templates/documentTypes';
import type { DocumentLanguage } from '../templates/labels';
import type {
  HeaderLayout,
  HeadingWeight,
  PaperSize,
  SettingsSection,
  TemplateSettings,
} from '../templates/settings';
import type { ChoiceOption, ControlDef } from './controlDef';
import { NUMBER_CONTROLS, marginRange, type NumberRange } from './settingsEdits';

/** The fields of a section that hold values of type T. */
type FieldOf<S extends SettingsSection, T> = {
  [K in keyof TemplateSettings[S]]: TemplateSettings[S][K] extends T ? K : never;
}[keyof TemplateSettings[S]] &
  string;

export type SettingDef = ControlDef & {
  section: SettingsSection;
  /** Shown only while this holds for the current settings. */
  shownWhen?: (settings: TemplateSettings) => boolean;
  /** A number control whose limits depend on other settings. */
  rangeFor?: (settings: TemplateSettings) => NumberRange;
};

// The builders tie each field to a control of its type, so a control can only write a
// value its field holds.
const colour = <S extends SettingsSection>(
  section: S,
  field: FieldOf<S, string>,
  label: string,
): SettingDef => ({ kind: 'colour', section, field, label });

const text = <S extends SettingsSection>(
  section: S,
  field: FieldOf<S, string>,
  label: string,
  placeholder?: string,
): SettingDef => ({ kind: 'text', section, field, label, placeholder });

const toggles = <S extends SettingsSection>(
  section: S,
  rows: readonly (readonly [FieldOf<S, boolean>, string])[],
): SettingDef[] => rows.map(([field, label]) => ({ kind: 'switch', section, field, label }));

const number = <S extends SettingsSection>(
  section: S,
  field: FieldOf<S, number>,
  label: string,
  range: NumberRange,
  unit?: string,
): SettingDef => ({ kind: 'number', section, field, label, range, unit });

const choice = <S extends SettingsSection, K extends FieldOf<S, string>>(
  section: S,
  field: K,
  label: string,
  options: readonly ChoiceOption<TemplateSettings[S][K] & string>[],
): SettingDef => ({ kind: 'choice', section, field, label, options });

const WEIGHTS: readonly ChoiceOption<HeadingWeight>[] = [
  { value: 'regular', label: 'Regular' },
  { value: 'semibold', label: 'Semibold' },
  { value: 'bold', label: 'Bold' },
];
const PAPERS: readonly ChoiceOption<PaperSize>[] = [
  { value: 'a4', label: 'A4' },
  { value: 'letter', label: 'US Letter' },
  { value: 'receipt', label: 'Receipt (80 mm)' },
];
const LOGO_STYLES = [
  { value: 'square', label: 'Square' },
  { value: 'horizontal', label: 'Horizontal' },
] as const;
const LOGO_ALIGNS = [
  { value: 'left', label: 'Left' },
  { value: 'center', label: 'Center' },
] as const;
const LOGO_POSITIONS = [
  { value: 'left', label: 'Left' },
  { value: 'center', label: 'Center' },
  { value: 'right', label: 'Right' },
] as const;
const LANGUAGES: readonly ChoiceOption<DocumentLanguage>[] = [
  { value: 'en', label: 'English' },
  { value: 'sw', label: 'Kiswahili' },
];
const LAYOUTS: readonly ChoiceOption<HeaderLayout>[] = [
  { value: 'split', label: 'Split' },
  { value: 'stacked', label: 'Stacked' },
  { value: 'centered', label: 'Centered' },
];

export interface SettingsGroupDef {
  title: string;
  defaultOpen?: boolean;
  /** Whether the group belongs on this type of document; every type when absent. */
  appliesTo?: (type: DocumentType) => boolean;
  /** A part of the panel drawn by its own component: before the controls, or alone. */
  extra?: 'themeImport' | 'blocks';
  controls: readonly SettingDef[];
}

const notManifest = (type: DocumentType) => type !== 'deliveryManifest';

export const SETTINGS_GROUPS: readonly SettingsGroupDef[] = [
  {
    title: 'Colors',
    defaultOpen: true,
    extra: 'themeImport',
    controls: [
      colour('branding', 'accent_color', 'Accent color'),
      colour('branding', 'text_color', 'Text color'),
      colour('branding', 'muted_color', 'Muted text'),
      colour('branding', 'border_color', 'Border'),
      colour('branding', 'table_header_bg', 'Table header background'),
      colour('branding', 'section_bg', 'Section background'),
    ],
  },
  {
    title: 'Typography',
    controls: [
      text('branding', 'font_family', 'Font family', 'System font'),
      number('branding', 'body_size_px', 'Body text size', NUMBER_CONTROLS.body_size_px, 'px'),
      number('branding', 'heading_size_px', 'Heading size', NUMBER_CONTROLS.heading_size_px, 'px'),
      number('branding', 'totals_size_px', 'Totals size', NUMBER_CONTROLS.totals_size_px, 'px'),
      choice('branding', 'heading_weight', 'Heading weight', WEIGHTS),
      number(
        'branding',
        'label_letter_spacing_px',
        'Label letter-spacing',
        NUMBER_CONTROLS.label_letter_spacing_px,
        'px',
      ),
    ],
  },
  {
    title: 'Paper & margins',
    controls: [
      choice('branding', 'paper_size', 'Paper size', PAPERS),
      {
        ...number('branding', 'page_margin_mm', 'Page margin', marginRange('a4'), 'mm'),
        rangeFor: (settings) => marginRange(settings.branding.paper_size),
      },
    ],
  },
  {
    title: 'Logo & store name',
    controls: [
      ...toggles('header', [['show_store_name', 'Show store name']]),
      ...toggles('branding', [['show_logo', 'Show store logo']]),
      choice('branding', 'logo_style', 'Logo style', LOGO_STYLES),
      choice('branding', 'logo_align', 'Logo alignment', LOGO_ALIGNS),
      number(
        'branding',
        'logo_max_width_px',
        'Logo max width',
        NUMBER_CONTROLS.logo_max_width_px,
        'px',
      ),
      number(
        'branding',
        'logo_max_height_px',
        'Logo max height',
        NUMBER_CONTROLS.logo_max_height_px,
        'px',
      ),
    ],
  },
  {
    title: 'Language',
    controls: [choice('branding', 'language', 'Document language', LANGUAGES)],
  },
  {
    title: 'Header',
    controls: [
      choice('header', 'layout', 'Layout', LAYOUTS),
      {
        ...choice('header', 'logo_position', 'Logo position', LOGO_POSITIONS),
        shownWhen: (settings) => settings.header.layout === 'split',
      },
      text('header', 'document_title', 'Document title'),
      number('header', 'title_size_px', 'Title size', NUMBER_CONTROLS.title_size_px, 'px'),
      text('header', 'tagline', 'Tagline (under store name)'),
      ...toggles('header', [
        ['show_store_address', 'Show store address'],
        ['show_store_contact', 'Show email and phone'],
        ['show_document_number', 'Show order number'],
        ['show_document_date', 'Show date'],
        ['show_status_badge', 'Show payment status badge'],
      ]),
    ],
  },
  {
    title: 'Customer',
    appliesTo: notManifest,
    controls: toggles('customer', [
      ['show_billing_address', 'Show billing address'],
      ['show_shipping_address', 'Show shipping address'],
      ['show_email', 'Show email'],
      ['show_phone', 'Show phone'],
    ]),
  },
  {
    title: 'Line items',
    appliesTo: notManifest,
    controls: toggles('line_items', [
      ['show_product_image', 'Show product image'],
      ['show_sku', 'Show SKU column'],
      ['show_variant', 'Show variant name'],
      ['show_line_number', 'Show line numbers'],
      ['show_unit_price', 'Show unit price'],
      ['show_amount', 'Show amount (unit × qty)'],
    ]),
  },
  {
    title: 'Totals',
    appliesTo: notManifest,
    controls: toggles('totals', [
      ['show_subtotal', 'Subtotal'],
      ['show_discount', 'Discount'],
      ['show_shipping', 'Shipping'],
      ['show_service_fee', 'Transaction fee'],
      ['show_tax', 'Tax'],
      ['show_payment_method', 'Payment method'],
    ]),
  },
  {
    title: 'Run sheet',
    defaultOpen: true,
    appliesTo: (type) => type === 'deliveryManifest',
    controls: [
      text('manifest', 'rider_name', 'Rider name'),
      text('manifest', 'rider_phone', 'Rider phone', 'Blank prints a handwriting line'),
      ...toggles('manifest', [
        ['show_phone_column', 'Phone column'],
        ['show_address_column', 'Address column'],
        ['show_cod_column', 'COD cash-to-collect column'],
        ['show_delivery_fee_column', 'Delivery fee column'],
        ['show_items_column', 'Items summary column'],
        ['show_signature_column', 'Customer signature column'],
      ]),
    ],
  },
  { title: 'Custom blocks', extra: 'blocks', controls: [] },
  {
    title: 'Invoice',
    appliesTo: (type) => type === 'invoice',
    controls: [text('invoice', 'payment_terms', 'Payment terms', 'Due on receipt')],
  },
  {
    title: 'Quotation',
    appliesTo: (type) => type === 'quotation',
    controls: [
      number('quotation', 'validity_days', 'Validity (days)', NUMBER_CONTROLS.validity_days),
    ],
  },
  {
    title: 'Footer',
    appliesTo: notManifest,
    controls: [
      ...toggles('footer', [['show_thank_you', 'Show thank-you line']]),
      text('footer', 'thank_you_message', 'Thank-you message'),
      ...toggles('footer', [['show_help_line', 'Show help contact line']]),
    ],
  },
];

/** The control as drawn for these settings: limits that follow other settings resolved. */
export function resolvedControl(def: SettingDef, settings: TemplateSettings): ControlDef {
  if (def.kind === 'number' && def.rangeFor !== undefined) {
    return { ...def, range: def.rangeFor(settings) };
  }
  return def;
}

/** The stored value of the field a setting control writes. */
export function settingValue(def: SettingDef, settings: TemplateSettings): unknown {
  return (settings[def.section] as unknown as Record<string, unknown>)[def.field];
}
