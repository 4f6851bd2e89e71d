/** Custom blocks: the sections a seller adds to a document beyond its fixed layout. */

export type BlockKind =
  | 'note'
  | 'bank_details'
  | 'key_value'
  | 'signature'
  | 'terms'
  | 'image'
  | 'qr'
  | 'spacer'
  | 'etims'
  | 'two_column';

/**
 * A block as a template stores it: its id, its kind and the kind's fields. Stored blocks
 * may come from older or newer consoles, so fields are read with checks when printed,
 * and a kind this console does not know prints nothing but is kept.
 */
export interface TemplateBlock {
  id: string;
  kind: string;
  [field: string]: unknown;
}

/** The editor's limit on blocks per template. */
export const MAX_BLOCKS = 12;

export const QR_SIZES_PX = { small: 96, medium: 144, large: 220 } as const;
export const IMAGE_WIDTHS_PERCENT = { small: 30, medium: 60, full: 100 } as const;
export const SPACER_HEIGHT_RANGE = { min: 4, max: 96, step: 2 } as const;

const BLOCK_DEFAULTS: Record<BlockKind, { label: string; fields: () => Record<string, unknown> }> =
  {
    note: { label: 'Note', fields: () => ({ title: 'Note', body: '' }) },
    bank_details: {
      label: 'Bank details',
      fields: () => ({
        title: 'Bank transfer details',
        bank_name: '',
        account_name: '',
        account_number: '',
        branch: '',
        swift: '',
      }),
    },
    key_value: {
      label: 'Key / value list',
      fields: () => ({ title: 'Details', rows: [{ key: '', value: '' }] }),
    },
    signature: {
      label: 'Signature line',
      fields: () => ({ label: 'Received by', show_line: true }),
    },
    terms: {
      label: 'Terms and conditions',
      fields: () => ({ title: 'Terms and conditions', body: '' }),
    },
    image: {
      label: 'Image',
      fields: () => ({ url: '', alt: '', width: 'medium', align: 'center' }),
    },
    qr: {
      label: 'QR code',
      fields: () => ({ content: '', size: 'medium', caption: '', align: 'center' }),
    },
    spacer: { label: 'Spacer', fields: () => ({ height_px: 24 }) },
    etims: {
      label: 'KRA eTIMS',
      fields: () => ({
        title: 'KRA eTIMS Fiscal Data',
        show_qr: true,
        show_cu_number: true,
        show_invoice_number: true,
        show_verify_link: true,
      }),
    },
    two_column: {
      label: 'Two-column',
      fields: () => ({ left_title: '', left_body: '', right_title: '', right_body: '' }),
    },
  };

/** The kinds in the order the editor offers them, with their names. */
export const BLOCK_KINDS: readonly { kind: BlockKind; label: string }[] = (
  Object.keys(BLOCK_DEFAULTS) as BlockKind[]
).map((kind) => ({ kind, label: BLOCK_DEFAULTS[kind].label }));

export function isBlockKind(value: unknown): value is BlockKind {
  return typeof value === 'string' && Object.hasOwn(BLOCK_DEFAULTS, value);
}

/** "blk_" and 8 random base-36 characters. */
export function newBlockId(random: () => number = Math.random): string {
  let suffix = '';
  for (let index = 0; index < 8; index += 1) {
    suffix += Math.floor(random() * 36)
      .toString(36)
      .slice(-1);
  }
  return `blk_${suffix}`;
}

/** A new block of the kind with its default fields, overridden by `fields`. */
export function createBlock(
  kind: BlockKind,
  fields: Record<string, unknown> = {},
  id: string = newBlockId(),
): TemplateBlock {
  return { ...BLOCK_DEFAULTS[kind].fields(), ...fields, id, kind };
}
