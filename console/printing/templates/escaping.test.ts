import { describe, expect, it } from 'vitest';
import { createBlock } from './blocks';
import type { DocumentOrder, DocumentSeller } from './documentData';
import { escapeHtml, safeUrl } from './html';
import { renderManifest, renderTemplate } from './render';
import { FISCALISED, ORDER, SELLER, openingTags } from './testDocuments';
import { wrapDocument } from './wrapDocument';

const HOSTILE = `<script>alert("x")</script>&'`;
const ESCAPED = '&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;&amp;&#39;';

const ALLOWED_TAGS = new Set(
  'div span h1 h2 h3 p table thead tbody tfoot tr th td strong img section header footer hr a dl dt dd svg rect path'.split(
    ' ',
  ),
);

function decode(value: string): string {
  return value
    .replace(/&quot;/g, '"')
    .replace(/&#39;/g, "'")
    .replace(/&lt;/g, '<')
    .replace(/&gt;/g, '>')
    .replace(/&amp;/g, '&');
}

/** The attributes of an opening tag as the browser reads them (our markup always uses "). */
function attributes(tag: string): [string, string][] {
  const found: [string, string][] = [];
  const pattern = /\s+([^\s"'>/=]+)(?:="([^"]*)")?/y;
  pattern.lastIndex = (/^<[a-z0-9]+/i.exec(tag)?.[0] ?? '').length;
  for (let match = pattern.exec(tag); match !== null; match = pattern.exec(tag)) {
    found.push([(match[1] ?? '').toLowerCase(), decode(match[2] ?? '')]);
  }
  return found;
}

/** Whatever went in, the sheet holds only our own tags, no handlers and no script addresses. */
function expectInert(html: string): void {
  for (const tag of openingTags(html)) {
    const name = /^<([a-z0-9]+)/i.exec(tag)?.[1]?.toLowerCase() ?? '';
    expect(ALLOWED_TAGS.has(name), tag).toBe(true);
    for (const [attribute, value] of attributes(tag)) {
      expect(attribute.startsWith('on'), tag).toBe(false);
      if (attribute === 'src' || attribute === 'href') expect(safeUrl(value), tag).not.toBeNull();
    }
  }
}

const full = (order: DocumentOrder, settings?: unknown, seller: DocumentSeller = SELLER) =>
  renderTemplate('invoice', order, seller, settings);
const receipt = (order: DocumentOrder, settings?: unknown, seller: DocumentSeller = SELLER) =>
  renderTemplate('receipt', order, seller, settings);
const allOn = {
  customer: {
    show_billing_address: true,
    show_shipping_address: true,
    show_email: true,
    show_phone: true,
  },
  line_items: { show_sku: true, show_variant: true, show_product_image: true },
  totals: { show_payment_method: true },
  header: { show_status_badge: true },
};

describe('data printed into documents is inert', () => {
  it.each<[string, () => string]>([
    ['the store name', () => full(ORDER, undefined, { ...SELLER, store_name: HOSTILE })],
    [
      'the store name on a receipt',
      () => receipt(ORDER, undefined, { ...SELLER, store_name: HOSTILE }),
    ],
    [
      'the store address',
      () => full(ORDER, undefined, { ...SELLER, locations: [{ address: HOSTILE, city: HOSTILE }] }),
    ],
    [
      'the store e-mail in the help line',
      () => full(ORDER, undefined, { ...SELLER, business_email: HOSTILE }),
    ],
    ['the tagline', () => full(ORDER, { header: { tagline: HOSTILE } })],
    ['the document title', () => full(ORDER, { header: { document_title: HOSTILE } })],
    ['the order number', () => full({ ...ORDER, order_number: HOSTILE })],
    ['the payment status badge', () => full({ ...ORDER, payment: { status: HOSTILE } })],
    ['the payment method', () => receipt({ ...ORDER, payment: { method: HOSTILE } })],
    ['a product title', () => full({ ...ORDER, items: [{ title: HOSTILE, price: 1 }] })],
    [
      'a variant and SKU on a receipt',
      () =>
        receipt({ ...ORDER, items: [{ title: 'x', variant_title: HOSTILE, sku: HOSTILE }] }, allOn),
    ],
    [
      'a customer name and e-mail',
      () => receipt({ ...ORDER, customer: { first_name: HOSTILE, email: HOSTILE } }, allOn),
    ],
    [
      'a shipping address',
      () =>
        full({
          ...ORDER,
          shipping_address: { full_name: HOSTILE, address_line_1: HOSTILE, city: HOSTILE },
        }),
    ],
    ['a billing tax id', () => full({ ...ORDER, billing_address: { tax_id: HOSTILE } })],
    ['the order notes', () => full({ ...ORDER, notes: HOSTILE })],
    ['the currency code', () => full({ ...ORDER, currency: HOSTILE })],
    [
      'the payment terms and thank-you message',
      () =>
        full(ORDER, {
          invoice: { payment_terms: HOSTILE },
          footer: { thank_you_message: HOSTILE },
        }),
    ],
    [
      'eTIMS numbers',
      () => full({ ...FISCALISED, etims_cu_number: HOSTILE, etims_invoice_number: HOSTILE }),
    ],
    ['a sale link that cannot be drawn as a code', () => full({ ...ORDER, client_uuid: HOSTILE })],
    [
      'block texts',
      () =>
        full(ORDER, {
          blocks: [
            createBlock('note', { title: HOSTILE, body: HOSTILE }),
            createBlock('key_value', { title: HOSTILE, rows: [{ key: HOSTILE, value: HOSTILE }] }),
            createBlock('bank_details', { bank_name: HOSTILE }),
            createBlock('two_column', { left_title: HOSTILE, right_body: HOSTILE }),
            createBlock('signature', { label: HOSTILE }),
            createBlock('qr', { content: HOSTILE, caption: HOSTILE }),
            createBlock('image', { url: 'https://cdn.example/a.png', alt: HOSTILE }),
          ],
        }),
    ],
    [
      'a manifest stop and rider',
      () =>
        renderManifest(
          [{ ...ORDER, customer: { first_name: HOSTILE }, items: [{ title: HOSTILE }] }],
          SELLER,
          { manifest: { rider_name: HOSTILE, show_items_column: true } },
        ),
    ],
    [
      'a receipt-paper manifest',
      () =>
        renderManifest([{ ...ORDER, order_number: HOSTILE }], SELLER, {
          branding: { paper_size: 'receipt' },
          manifest: { rider_phone: HOSTILE },
        }),
    ],
  ])('escapes %s', (_label, render) => {
    const html = render();
    expect(html).toContain(ESCAPED);
    expect(html).not.toContain('<script');
    expectInert(html);
  });

  it.each<[string, () => string, string | null]>([
    [
      'a script logo address',
      () => full(ORDER, undefined, { ...SELLER, logo: { url: 'javascript:alert(1)' } }),
      null,
    ],
    [
      'a script banner address',
      () =>
        full(
          ORDER,
          { branding: { logo_style: 'horizontal' } },
          { ...SELLER, banner: { url: ' JaVaScRiPt:alert(1)' } },
        ),
      null,
    ],
    [
      'a script product picture',
      () =>
        full({ ...ORDER, items: [{ title: 'x', image: { url: 'javascript:alert(1)' } }] }, allOn),
      null,
    ],
    [
      'a picture address split by a tab',
      () => full(ORDER, { blocks: [createBlock('image', { url: 'java\tscript:alert(1)' })] }),
      null,
    ],
    [
      'an SVG data picture',
      () =>
        full(ORDER, {
          blocks: [createBlock('image', { url: 'data:image/svg+xml;base64,PHN2Zz4=' })],
        }),
      null,
    ],
    [
      'a verify link with a script address',
      () => full({ ...FISCALISED, etims_qr_url: 'javascript:alert(1)' }),
      null,
    ],
    [
      'a picture address that tries to close its attribute',
      () =>
        full(
          {
            ...ORDER,
            items: [{ title: 'x', image: 'https://cdn.example/a.png" onerror="alert(1)' }],
          },
          allOn,
        ),
      'src="https://cdn.example/a.png&quot; onerror=&quot;alert(1)"',
    ],
    [
      'a raster data picture',
      () =>
        full(ORDER, { blocks: [createBlock('image', { url: 'data:image/png;base64,iVBORw0=' })] }),
      'src="data:image/png;base64,iVBORw0="',
    ],
  ])('keeps %s out of src and href', (_label, render, expected) => {
    const html = render();
    expectInert(html);
    expect(html).not.toMatch(/(?:src|href)="\s*javascript/i);
    if (expected !== null) expect(html).toContain(expected);
  });

  it.each<[string, Record<string, unknown>, string, string]>([
    [
      'a font family that tries to add a rule',
      { font_family: 'Evil"; background: url(https://x.example/t)' },
      '--font-family: &quot;Evil background urlhttpsx.examplet&quot;',
      'url(',
    ],
    [
      'a colour that tries to add a rule',
      { accent_color: 'red; background-image: url(https://x.example/t)' },
      '--accent: #1a1c1d;',
      'background-image',
    ],
    [
      'a colour that tries to close the attribute',
      { text_color: '"><script>alert(1)</script>' },
      '--text: #1a1c1d;',
      '<script',
    ],
  ])('keeps %s inside its CSS variable', (_label, branding, present, absent) => {
    const html = full(ORDER, { branding });
    expect(html).toContain(present);
    expect(html).not.toContain(absent);
    expectInert(html);
  });

  it('escapes the document title', () => {
    const html = wrapDocument([], HOSTILE);
    expect(html).toContain(`<title>${ESCAPED}</title>`);
    expect(html).not.toContain('<script');
  });
});

describe('escapeHtml and safeUrl', () => {
  it('escapes the five characters that matter', () => {
    expect(escapeHtml(`<a href="x">Tom & Jerry's</a>`)).toBe(
      '&lt;a href=&quot;x&quot;&gt;Tom &amp; Jerry&#39;s&lt;/a&gt;',
    );
  });

  it.each<[string, string | null]>([
    ['https://cdn.example/logo.png', 'https://cdn.example/logo.png'],
    ['http://127.0.0.1:8787/files/a.png', 'http://127.0.0.1:8787/files/a.png'],
    ['/files/logo.png', '/files/logo.png'],
    ['files/a:b.png', 'files/a:b.png'],
    ['  https://cdn.example/a.png  ', 'https://cdn.example/a.png'],
    ['javascript:alert(1)', null],
    ['\u0001javascript:alert(1)', null],
    ['java\nscript:alert(1)', null],
    ['vbscript:msgbox(1)', null],
    ['data:text/html,<script>alert(1)</script>', null],
    ['data:image/svg+xml,<svg onload=alert(1)>', null],
    ['data:image/jpeg;base64,/9j/4AAQ', 'data:image/jpeg;base64,/9j/4AAQ'],
    ['', null],
  ])('safeUrl(%j) is %j', (url, expected) => {
    expect(safeUrl(url)).toBe(expected);
  });
});
