import { describe, expect, it } from 'vitest';
import { renderOrder, renderTemplate } from './render';
import { ORDER, SELLER } from './testDocuments';
import { wrapDocument } from './wrapDocument';

const withFont = (font_family: string, notes = '') =>
  renderTemplate('invoice', { ...ORDER, notes }, SELLER, { branding: { font_family } });

function fontLinks(html: string): string[] {
  return html.match(/<link [^>]*>/g) ?? [];
}

describe('wrapDocument', () => {
  it('makes one UTF-8 document of the sheets, in order, with named pages for each paper', () => {
    const invoice = renderOrder('invoice', ORDER, SELLER);
    const receipt = renderOrder('receipt', ORDER, SELLER);
    const html = wrapDocument([invoice, receipt], 'Invoice — 2 orders');
    expect(html.startsWith('<!DOCTYPE html><html><head><meta charset="utf-8">')).toBe(true);
    expect(html).toContain('<title>Invoice — 2 orders</title>');
    expect(html).toContain(`<body>${invoice}${receipt}</body></html>`);
    for (const rule of [
      '@page A4 { size: A4 portrait; margin: 0; }',
      '@page letter { size: letter; margin: 0; }',
      '@page receipt { margin: 0; }',
      ':where(.sheet) { page: A4; width: 210mm; min-height: 297mm; }',
      ':where(.sheet.letter) { page: letter; width: 215.9mm; min-height: 279.4mm; }',
      ':where(.sheet.receipt) { page: receipt; width: 80mm; min-height: 0; }',
      '.sheet ~ .sheet { break-before: page;',
      'print-color-adjust: exact;',
    ]) {
      expect(html).toContain(rule);
    }
    expect(html).not.toContain('<script>');
  });

  it('adds the scaling script only for previews fitted to their frame', () => {
    const html = wrapDocument([renderOrder('invoice', ORDER, SELLER)], 'Preview', true);
    expect(html).toMatch(
      /<script>\(function \(\) \{[\s\S]*beforeprint[\s\S]*<\/script><\/body><\/html>$/,
    );
  });

  it.each<[string, string[], string]>([
    ['the default family', [renderOrder('invoice', ORDER, SELLER)], 'Plus Jakarta Sans'],
    ['a family of its own', [withFont('Noto Serif'), withFont('Lora')], 'Lora'],
    ['a system family', [withFont('Arial')], 'Arial'],
  ])('loads no font from outside the program for %s, and names it first', (_l, sheets, family) => {
    const html = wrapDocument(sheets, 'Fonts');
    expect(fontLinks(html)).toEqual([]);
    expect(html).not.toMatch(/@import|url\(\s*["']?https?:/);
    expect(html).toContain(`--font-family: &quot;${family}&quot;, -apple-system`);
  });
});
