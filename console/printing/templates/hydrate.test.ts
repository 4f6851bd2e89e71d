import { describe, expect, it } from 'vitest';
import {
  BACKEND_TYPE,
  FROM_BACKEND_TYPE,
  TEMPLATES,
  documentTypeFromBackend,
} from './documentTypes';
import { hydrateSettings, settingsProblems } from './hydrate';
import { label } from './labels';
import { defaultSettings, type TemplateSettings } from './settings';

/** Settings with block ids blanked, for comparing defaults made at different times. */
function withoutIds(settings: TemplateSettings) {
  return { ...settings, blocks: settings.blocks.map((block) => ({ ...block, id: '' })) };
}

describe('document types', () => {
  it('lists the seven types and converts to and from the backend names', () => {
    expect(TEMPLATES.map((info) => info.key)).toEqual([
      'invoice',
      'quotation',
      'packingSlip',
      'pickList',
      'receipt',
      'deliveryNote',
      'deliveryManifest',
    ]);
    for (const { key } of TEMPLATES) expect(FROM_BACKEND_TYPE[BACKEND_TYPE[key]]).toBe(key);
    expect(BACKEND_TYPE.packingSlip).toBe('packing_slip');
    expect(documentTypeFromBackend('delivery_manifest')).toBe('deliveryManifest');
    expect(documentTypeFromBackend('toString')).toBeNull();
  });

  it('looks labels up in the document language, and prints an unknown key as itself', () => {
    expect(label('total', 'sw')).toBe('Jumla kuu');
    expect(label('total', 'en')).toBe('Total');
    expect(label('not_a_label', 'sw')).toBe('not_a_label');
  });
});

describe('hydrateSettings', () => {
  it('gives a fresh copy of the defaults without stored settings', () => {
    const first = hydrateSettings('invoice');
    expect(withoutIds(first)).toEqual(withoutIds(defaultSettings('invoice')));
    first.blocks.push({ id: 'blk_extra', kind: 'note' });
    first.branding.accent_color = '#ff0000';
    const second = hydrateSettings('invoice', null);
    expect(second.blocks).toHaveLength(1);
    expect(second.branding.accent_color).toBe('#1a1c1d');
    expect(second.blocks[0]?.id).toMatch(/^blk_[0-9a-z]{8}$/);
  });

  it('has the per-type defaults', () => {
    const receipt = hydrateSettings('receipt');
    expect(receipt.branding).toMatchObject({
      paper_size: 'receipt',
      show_logo: false,
      body_size_px: 11,
      heading_size_px: 14,
      totals_size_px: 12,
      page_margin_mm: 6,
    });
    expect(receipt.header.layout).toBe('centered');
    expect(receipt.blocks).toMatchObject([
      {
        kind: 'etims',
        title: 'KRA eTIMS',
        show_qr: true,
        show_cu_number: true,
        show_invoice_number: false,
        show_verify_link: false,
      },
    ]);
    expect(hydrateSettings('deliveryManifest').header.document_title).toBe('Delivery manifest');
    expect(hydrateSettings('deliveryNote').blocks.map((block) => block.kind)).toEqual([
      'terms',
      'signature',
      'signature',
    ]);
  });

  it('overlays each stored section on the defaults and keeps what it does not know', () => {
    const stored = {
      branding: { accent_color: '#0a7d32', brand_kit: 'v2' },
      header: { tagline: 'Fresh every day' },
      quotation: { validity_days: 30 },
      blocks: [{ id: 'blk_abc', kind: 'note', title: 'Hours', body: '8-5' }],
      theme_import: { source: 'storefront' },
    };
    const settings = hydrateSettings('quotation', stored);
    expect(settings.branding).toMatchObject({
      accent_color: '#0a7d32',
      text_color: '#1a1c1d',
      paper_size: 'a4',
      brand_kit: 'v2',
    });
    expect(settings.header).toMatchObject({
      tagline: 'Fresh every day',
      document_title: 'Quotation',
      layout: 'split',
    });
    expect(settings.quotation.validity_days).toBe(30);
    expect(settings.blocks).toEqual(stored.blocks);
    expect(settings).toMatchObject({ theme_import: { source: 'storefront' } });
    expect(settingsProblems('quotation', stored)).toEqual([]);
  });

  it('replaces bad stored values with defaults and names every one of them', () => {
    const stored = {
      branding: {
        paper_size: 'a5',
        show_logo: 'yes',
        body_size_px: Number.NaN,
        font_family: 7,
        accent_color: '#123456',
      },
      header: 'centered',
      totals: { show_tax: 1, show_subtotal: false },
      blocks: [
        null,
        { title: 'no kind' },
        { kind: 'note', title: 'Kept' },
        { id: 'blk_future', kind: 'countdown' },
      ],
    };
    const settings = hydrateSettings('invoice', stored);
    expect(settings.branding).toMatchObject({
      paper_size: 'a4',
      show_logo: true,
      body_size_px: 12,
      font_family: 'Plus Jakarta Sans',
      accent_color: '#123456',
    });
    expect(settings.header).toEqual(defaultSettings('invoice').header);
    expect(settings.totals).toMatchObject({ show_tax: true, show_subtotal: false });
    expect(settings.blocks).toMatchObject([
      { kind: 'note', title: 'Kept' },
      { id: 'blk_future', kind: 'countdown' },
    ]);
    expect(settings.blocks[0]?.id).toMatch(/^blk_[0-9a-z]{8}$/);
    expect(settingsProblems('invoice', stored)).toEqual([
      'branding.show_logo: "yes" is not true or false; using true',
      'branding.font_family: 7 is not a text; using "Plus Jakarta Sans"',
      'branding.body_size_px: NaN is not a number; using 12',
      'branding.paper_size: "a5" is not one of a4, letter, receipt; using "a4"',
      'header: "centered" is not a group of settings; the defaults are used',
      'totals.show_tax: 1 is not true or false; using true',
      'blocks[0]: null is not a block with a kind; left out',
      'blocks[1]: {"title":"no kind"} is not a block with a kind; left out',
    ]);
  });

  it.each([
    ['a text', 'oops'],
    ['a list', [1, 2]],
  ])('falls back to the defaults when the stored settings are %s', (_label, stored) => {
    expect(withoutIds(hydrateSettings('pickList', stored))).toEqual(
      withoutIds(defaultSettings('pickList')),
    );
    expect(settingsProblems('pickList', stored)).toHaveLength(1);
  });

  it('keeps the default blocks when the stored blocks are not a list', () => {
    const settings = hydrateSettings('pickList', { blocks: { 0: 'x' } });
    expect(settings.blocks).toMatchObject([
      { kind: 'signature', label: 'Picked by', show_line: true },
    ]);
    expect(hydrateSettings('pickList', { blocks: [] }).blocks).toEqual([]);
  });
});
