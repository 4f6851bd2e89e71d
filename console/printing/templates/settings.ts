/**
 * A print template's settings and the built-in defaults of each document type. A
 * template stores only what the seller saved; `hydrateSettings` completes it from here.
 */
import { createBlock, type TemplateBlock } from './blocks';
import { documentTypeInfo, type DocumentType } from './documentTypes';
import type { DocumentLanguage } from './labels';

export type PaperSize = 'a4' | 'letter' | 'receipt';
export type HeadingWeight = 'regular' | 'semibold' | 'bold';
export type HeaderLayout = 'split' | 'stacked' | 'centered';

export interface BrandingSettings {
  accent_color: string;
  text_color: string;
  muted_color: string;
  border_color: string;
  table_header_bg: string;
  section_bg: string;
  show_logo: boolean;
  logo_style: 'square' | 'horizontal';
  logo_align: 'left' | 'center';
  logo_max_width_px: number;
  logo_max_height_px: number;
  /** Empty for the system font stack. */
  font_family: string;
  body_size_px: number;
  heading_size_px: number;
  totals_size_px: number;
  heading_weight: HeadingWeight;
  label_letter_spacing_px: number;
  paper_size: PaperSize;
  page_margin_mm: number;
  language: DocumentLanguage;
}

export interface HeaderSettings {
  tagline: string;
  title_size_px: number;
  layout: HeaderLayout;
  logo_position: 'left' | 'center' | 'right';
  document_title: string;
  show_store_name: boolean;
  show_store_address: boolean;
  show_store_contact: boolean;
  show_document_number: boolean;
  show_document_date: boolean;
  show_status_badge: boolean;
}

export interface CustomerSettings {
  show_billing_address: boolean;
  show_shipping_address: boolean;
  show_email: boolean;
  show_phone: boolean;
}

export interface LineItemSettings {
  show_sku: boolean;
  show_variant: boolean;
  show_line_number: boolean;
  show_unit_price: boolean;
  show_amount: boolean;
  show_product_image: boolean;
}

export interface TotalsSettings {
  show_subtotal: boolean;
  show_shipping: boolean;
  show_tax: boolean;
  show_discount: boolean;
  show_service_fee: boolean;
  show_payment_method: boolean;
}

export interface InvoiceSettings {
  payment_terms: string;
}

export interface QuotationSettings {
  validity_days: number;
}

export interface ManifestSettings {
  rider_name: string;
  rider_phone: string;
  show_phone_column: boolean;
  show_address_column: boolean;
  show_cod_column: boolean;
  show_delivery_fee_column: boolean;
  show_signature_column: boolean;
  show_items_column: boolean;
}

export interface FooterSettings {
  show_thank_you: boolean;
  thank_you_message: string;
  show_help_line: boolean;
}

export interface TemplateSettings {
  branding: BrandingSettings;
  header: HeaderSettings;
  customer: CustomerSettings;
  line_items: LineItemSettings;
  totals: TotalsSettings;
  invoice: InvoiceSettings;
  quotation: QuotationSettings;
  manifest: ManifestSettings;
  blocks: TemplateBlock[];
  footer: FooterSettings;
}

/** The sections that hold fields (every one but the block list). */
export type SettingsSection = Exclude<keyof TemplateSettings, 'blocks'>;

export const SETTINGS_SECTIONS: readonly SettingsSection[] = [
  'branding',
  'header',
  'customer',
  'line_items',
  'totals',
  'invoice',
  'quotation',
  'manifest',
  'footer',
];

/** The values a field may take, for the fields that are a choice. */
export const CHOICES: Partial<Record<SettingsSection, Record<string, readonly string[]>>> = {
  branding: {
    logo_style: ['square', 'horizontal'],
    logo_align: ['left', 'center'],
    heading_weight: ['regular', 'semibold', 'bold'],
    paper_size: ['a4', 'letter', 'receipt'],
    language: ['en', 'sw'],
  },
  header: {
    layout: ['split', 'stacked', 'centered'],
    logo_position: ['left', 'center', 'right'],
  },
};

/** The editor's limits of the number fields; printing keeps values inside them too. */
export const NUMBER_RANGES = {
  logo_max_width_px: { min: 40, max: 320 },
  logo_max_height_px: { min: 20, max: 120 },
  body_size_px: { min: 10, max: 16 },
  heading_size_px: { min: 16, max: 36 },
  totals_size_px: { min: 12, max: 22 },
  label_letter_spacing_px: { min: 0, max: 2 },
  page_margin_mm: { min: 8, max: 24 },
  receipt_page_margin_mm: { min: 3, max: 12 },
  title_size_px: { min: 10, max: 32 },
  validity_days: { min: 1, max: 365 },
} as const;

const Y = true;
const N = false;

type Flags6 = readonly [boolean, boolean, boolean, boolean, boolean, boolean];

interface TypeDefaults {
  branding?: Partial<BrandingSettings>;
  /** name, address, contact, number, date, badge */
  header: Flags6;
  layout: HeaderLayout;
  /** billing, shipping, email, phone */
  customer: readonly [boolean, boolean, boolean, boolean];
  /** sku, variant, line number, unit price, amount, image */
  lineItems: Flags6;
  /** subtotal, shipping, tax, discount, fee, payment method */
  totals: Flags6;
  blocks: () => TemplateBlock[];
  /** thank you, its message, help line */
  footer: readonly [boolean, string, boolean];
}

const NO_LOGO = { show_logo: false };
const OFF6: Flags6 = [N, N, N, N, N, N];

const TYPE_DEFAULTS: Record<DocumentType, TypeDefaults> = {
  invoice: {
    header: [Y, Y, Y, Y, Y, Y],
    layout: 'split',
    customer: [Y, Y, Y, N],
    lineItems: [Y, Y, N, Y, Y, N],
    totals: [Y, Y, Y, Y, Y, N],
    blocks: () => [createBlock('etims', { title: 'KRA eTIMS Fiscal Data' })],
    footer: [Y, 'Thank you for your business.', Y],
  },
  quotation: {
    header: [Y, Y, Y, Y, Y, N],
    layout: 'split',
    customer: [Y, Y, Y, N],
    lineItems: [Y, Y, N, Y, Y, N],
    totals: [Y, Y, Y, Y, Y, N],
    blocks: () => [
      createBlock('terms', {
        title: 'Terms',
        body: 'This is a quotation, not a demand for payment. Prices are subject to stock availability at time of order.',
      }),
    ],
    footer: [N, '', Y],
  },
  packingSlip: {
    branding: NO_LOGO,
    header: [Y, Y, Y, Y, Y, N],
    layout: 'split',
    customer: [N, Y, N, Y],
    lineItems: [Y, Y, N, N, N, Y],
    totals: OFF6,
    blocks: () => [],
    footer: [N, '', N],
  },
  pickList: {
    branding: NO_LOGO,
    header: [Y, N, N, Y, Y, N],
    layout: 'split',
    customer: [N, N, N, N],
    lineItems: [Y, Y, N, N, N, Y],
    totals: OFF6,
    blocks: () => [createBlock('signature', { label: 'Picked by', show_line: true })],
    footer: [N, '', N],
  },
  receipt: {
    branding: {
      paper_size: 'receipt',
      show_logo: false,
      body_size_px: 11,
      heading_size_px: 14,
      totals_size_px: 12,
      page_margin_mm: 6,
    },
    header: [Y, N, Y, Y, Y, N],
    layout: 'centered',
    customer: [N, N, N, N],
    lineItems: [N, Y, N, N, Y, N],
    // The fee is on: a receipt whose total holds an M-Pesa fee must say so.
    totals: [Y, Y, Y, Y, Y, Y],
    blocks: () => [
      createBlock('etims', {
        title: 'KRA eTIMS',
        show_qr: true,
        show_cu_number: true,
        show_invoice_number: false,
        show_verify_link: false,
      }),
    ],
    footer: [Y, 'Thank you!', N],
  },
  deliveryNote: {
    header: [Y, Y, Y, Y, Y, N],
    layout: 'split',
    customer: [N, Y, N, Y],
    lineItems: [Y, Y, Y, N, N, N],
    totals: [N, N, N, N, N, Y],
    blocks: () => [
      createBlock('terms', {
        title: 'Condition of goods',
        body: 'Received the above goods in good order and condition. Any damage or shortage must be noted at the time of delivery.',
      }),
      createBlock('signature', { label: 'Received by (name, signature & date)', show_line: true }),
      createBlock('signature', { label: 'Delivered by (rider name & signature)', show_line: true }),
    ],
    footer: [N, '', Y],
  },
  deliveryManifest: {
    branding: NO_LOGO,
    header: [Y, N, Y, N, Y, N],
    layout: 'split',
    customer: [N, N, N, N],
    lineItems: OFF6,
    totals: OFF6,
    blocks: () => [],
    footer: [N, '', N],
  },
};

/** Branding shared by every type before its own overrides. */
export const BRANDING_DEFAULTS: Readonly<BrandingSettings> = {
  accent_color: '#1a1c1d',
  text_color: '#1a1c1d',
  muted_color: '#8c9196',
  border_color: '#e4e5e7',
  table_header_bg: '#ffffff',
  section_bg: '#fafbfb',
  show_logo: true,
  logo_style: 'square',
  logo_align: 'left',
  logo_max_width_px: 120,
  logo_max_height_px: 42,
  font_family: 'Plus Jakarta Sans',
  body_size_px: 12,
  heading_size_px: 22,
  totals_size_px: 14,
  heading_weight: 'bold',
  label_letter_spacing_px: 0.6,
  paper_size: 'a4',
  page_margin_mm: 16,
  language: 'en',
};

/** The built-in settings of a document type: a fresh copy, blocks with new ids. */
export function defaultSettings(type: DocumentType): TemplateSettings {
  const defaults = TYPE_DEFAULTS[type];
  const [name, address, contact, number, date, badge] = defaults.header;
  const [billing, shipping, email, phone] = defaults.customer;
  const [sku, variant, lineNumber, unitPrice, lineAmount, image] = defaults.lineItems;
  const [subtotal, shippingTotal, tax, discount, fee, paymentMethod] = defaults.totals;
  const [thankYou, message, helpLine] = defaults.footer;
  return {
    branding: { ...BRANDING_DEFAULTS, ...defaults.branding },
    header: {
      tagline: '',
      title_size_px: 10,
      layout: defaults.layout,
      logo_position: 'left',
      document_title: documentTypeInfo(type).name,
      show_store_name: name,
      show_store_address: address,
      show_store_contact: contact,
      show_document_number: number,
      show_document_date: date,
      show_status_badge: badge,
    },
    customer: {
      show_billing_address: billing,
      show_shipping_address: shipping,
      show_email: email,
      show_phone: phone,
    },
    line_items: {
      show_sku: sku,
      show_variant: variant,
      show_line_number: lineNumber,
      show_unit_price: unitPrice,
      show_amount: lineAmount,
      show_product_image: image,
    },
    totals: {
      show_subtotal: subtotal,
      show_shipping: shippingTotal,
      show_tax: tax,
      show_discount: discount,
      show_service_fee: fee,
      show_payment_method: paymentMethod,
    },
    invoice: { payment_terms: 'Due on receipt' },
    quotation: { validity_days: 14 },
    manifest: {
      rider_name: '',
      rider_phone: '',
      show_phone_column: true,
      show_address_column: true,
      show_cod_column: true,
      show_delivery_fee_column: true,
      show_signature_column: true,
      show_items_column: false,
    },
    blocks: defaults.blocks(),
    footer: { show_thank_you: thankYou, thank_you_message: message, show_help_line: helpLine },
  };
}
