/** The fields the block editor shows for each kind of custom block, in order. */
import type { BlockKind } from '../templates/blocks';
import type { ControlDef } from './controlDef';
import { NUMBER_CONTROLS } from './settingsEdits';

const ALIGN_OPTIONS = [
  { value: 'left', label: 'Left' },
  { value: 'center', label: 'Center' },
  { value: 'right', label: 'Right' },
] as const;

const IMAGE_WIDTHS = [
  { value: 'small', label: 'Small' },
  { value: 'medium', label: 'Medium' },
  { value: 'full', label: 'Full width' },
] as const;

const QR_SIZES = [
  { value: 'small', label: 'Small (96 px)' },
  { value: 'medium', label: 'Medium (144 px)' },
  { value: 'large', label: 'Large (220 px)' },
] as const;

const text = (field: string, label: string): ControlDef => ({ kind: 'text', field, label });
const toggle = (field: string, label: string): ControlDef => ({ kind: 'switch', field, label });
const TITLE = text('title', 'Title');
const ALIGNMENT: ControlDef = {
  kind: 'choice',
  field: 'align',
  label: 'Alignment',
  options: ALIGN_OPTIONS,
  fallback: 'center',
};

/** A key/value block's rows are edited by their own list under these fields. */
export const BLOCK_FIELDS: Record<BlockKind, readonly ControlDef[]> = {
  note: [TITLE, text('body', 'Text')],
  terms: [TITLE, text('body', 'Text')],
  bank_details: [
    TITLE,
    text('bank_name', 'Bank'),
    text('account_name', 'Account name'),
    text('account_number', 'Account number'),
    text('branch', 'Branch'),
    text('swift', 'SWIFT / BIC'),
  ],
  two_column: [
    text('left_title', 'Left title'),
    text('left_body', 'Left text'),
    text('right_title', 'Right title'),
    text('right_body', 'Right text'),
  ],
  signature: [text('label', 'Label'), toggle('show_line', 'Show signature line')],
  image: [
    text('url', 'Image address'),
    text('alt', 'Description'),
    { kind: 'choice', field: 'width', label: 'Width', options: IMAGE_WIDTHS, fallback: 'medium' },
    ALIGNMENT,
  ],
  qr: [
    text('content', 'Link or text in the code'),
    text('caption', 'Caption'),
    { kind: 'choice', field: 'size', label: 'Size', options: QR_SIZES, fallback: 'medium' },
    ALIGNMENT,
  ],
  spacer: [
    {
      kind: 'number',
      field: 'height_px',
      label: 'Height',
      unit: 'px',
      range: NUMBER_CONTROLS.height_px,
      fallback: 24,
    },
  ],
  etims: [
    TITLE,
    toggle('show_qr', 'Show QR code'),
    toggle('show_cu_number', 'Show CU number'),
    toggle('show_invoice_number', 'Show KRA invoice number'),
    toggle('show_verify_link', 'Show verify link'),
  ],
  key_value: [TITLE],
};
