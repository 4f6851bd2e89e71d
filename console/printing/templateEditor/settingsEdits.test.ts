import { describe, expect, it } from 'vitest';
import { MAX_BLOCKS, createBlock } from '../templates/blocks';
import { defaultSettings, type TemplateSettings } from '../templates/settings';
import { isHexColour, pickerColour } from './colourText';
import {
  NUMBER_CONTROLS,
  blockLabel,
  snapToRange,
  withBlockAdded,
  withBlockChanged,
  withBlockRemoved,
  withField,
} from './settingsEdits';

describe('number controls', () => {
  it.each([
    ['inside the range', 14, NUMBER_CONTROLS.body_size_px, 14],
    ['below the minimum', 4, NUMBER_CONTROLS.body_size_px, 10],
    ['above the maximum', 99, NUMBER_CONTROLS.heading_size_px, 36],
    ['between steps of 4', 43, NUMBER_CONTROLS.logo_max_width_px, 44],
    ['on the last step of 4', 320, NUMBER_CONTROLS.logo_max_width_px, 320],
    ['between steps of 2', 21, NUMBER_CONTROLS.logo_max_height_px, 22],
    ['a tenth with float noise', 0.30000000000000004, NUMBER_CONTROLS.label_letter_spacing_px, 0.3],
    ['a hundredth', 1.26, NUMBER_CONTROLS.label_letter_spacing_px, 1.3],
    ['the top of the spacer', 97, NUMBER_CONTROLS.height_px, 96],
    ['a year of validity', 366, NUMBER_CONTROLS.validity_days, 365],
  ])('keeps a value %s', (_case, value, range, expected) => {
    expect(snapToRange(value, range)).toBe(expected);
  });
});

describe('editing fields', () => {
  it('changes one field and leaves the settings it came from untouched', () => {
    const before = defaultSettings('invoice');
    const after = withField(before, 'header', 'document_title', 'TAX INVOICE');
    expect(after.header.document_title).toBe('TAX INVOICE');
    expect(before.header.document_title).toBe('Invoice');
    expect(after.branding).toBe(before.branding);
  });

  it.each([
    ['a4 margin onto the roll', 'invoice', 'receipt', 16, 12],
    ['roll margin onto A4', 'receipt', 'a4', 6, 8],
    ['a margin that fits both', 'invoice', 'letter', 16, 16],
    ['a small margin onto the roll', 'invoice', 'receipt', 8, 8],
  ] as const)('keeps the page margin inside the paper: %s', (_case, type, paper, margin, kept) => {
    const start = withField(defaultSettings(type), 'branding', 'page_margin_mm', margin);
    const changed = withField(start, 'branding', 'paper_size', paper);
    expect(changed.branding.paper_size).toBe(paper);
    expect(changed.branding.page_margin_mm).toBe(kept);
  });
});

describe('custom blocks', () => {
  it('adds blocks up to the limit and no further', () => {
    let settings: TemplateSettings = { ...defaultSettings('packingSlip'), blocks: [] };
    for (let added = 0; added < MAX_BLOCKS + 3; added += 1) {
      settings = withBlockAdded(settings, 'note');
    }
    expect(settings.blocks).toHaveLength(MAX_BLOCKS);
    expect(new Set(settings.blocks.map((block) => block.id)).size).toBe(MAX_BLOCKS);
    expect(settings.blocks.every((block) => block.kind === 'note')).toBe(true);
  });

  it('changes one block, keeping its id and kind, and removes by id', () => {
    const settings = defaultSettings('deliveryNote');
    const [terms, first, second] = settings.blocks;
    if (terms === undefined || first === undefined || second === undefined) throw new Error();
    const changed = withBlockChanged(settings, first.id, {
      label: 'Packed by',
      kind: 'qr',
      id: 'x',
    });
    expect(changed.blocks[1]).toMatchObject({
      id: first.id,
      kind: 'signature',
      label: 'Packed by',
    });
    expect(changed.blocks[2]).toBe(second);
    expect(withBlockRemoved(changed, first.id).blocks.map((block) => block.id)).toEqual([
      terms.id,
      second.id,
    ]);
  });

  it.each([
    [createBlock('note', { title: 'Delivery hours' }), 'Note — Delivery hours'],
    [createBlock('note', { title: '  ' }), 'Note'],
    [createBlock('bank_details'), 'Bank transfer details'],
    [createBlock('bank_details', { title: '' }), 'Bank details'],
    [createBlock('signature'), 'Signature — Received by'],
    [createBlock('signature', { label: '' }), 'Signature'],
    [createBlock('terms', { title: '' }), 'Terms and conditions'],
    [createBlock('image', { alt: 'Stamp' }), 'Image — Stamp'],
    [createBlock('image'), 'Image'],
    [createBlock('qr', { caption: 'Pay with M-Pesa' }), 'QR — Pay with M-Pesa'],
    [createBlock('qr'), 'QR code'],
    [createBlock('spacer', { height_px: 40 }), 'Spacer (40 px)'],
    [createBlock('two_column', { right_title: 'Returns' }), 'Two-column — Returns'],
    [createBlock('two_column'), 'Two-column'],
    [createBlock('key_value', { title: '' }), 'Key / value list'],
    [createBlock('etims', { title: '' }), 'KRA eTIMS'],
    [{ id: 'blk_future', kind: 'barcode' }, 'barcode'],
  ])('labels %j as %s', (block, label) => {
    expect(blockLabel(block)).toBe(label);
  });
});

describe('colour text', () => {
  it.each([
    ['#1a1c1d', true, '#1a1c1d'],
    [' #ABC ', true, '#aabbcc'],
    ['#12345', false, '#000000'],
    ['red', false, '#000000'],
    ['#1a1c1d; color: red', false, '#000000'],
  ])('%j', (text, valid, picker) => {
    expect(isHexColour(text)).toBe(valid);
    expect(pickerColour(text)).toBe(picker);
  });
});
