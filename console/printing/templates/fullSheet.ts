/** An order on an A4 or US Letter sheet: every document type but the manifest. */
import { blocksHtml, type BlockContext } from './blockHtml';
import { clamp, logoHtml, sheetOpeningTag } from './branding';
import {
  documentCurrency,
  orderNumberText,
  personName,
  record,
  text,
  trimmed,
  type DocumentOrder,
  type DocumentSeller,
} from './documentData';
import type { DocumentType } from './documentTypes';
import { addressLines, documentDate, sellerLines } from './format';
import { escapeHtml, safeUrl } from './html';
import { label } from './labels';
import { NUMBER_RANGES, type TemplateSettings } from './settings';
import {
  contactLines,
  helpLine,
  itemViews,
  labelled,
  linesHtml,
  paymentShown,
  settlementTotalsRows,
  statusBadgeHtml,
  thankYouShown,
  totalsRows,
  voidMarkHtml,
  type TotalsRow,
} from './sheetParts';

export interface SheetContext extends BlockContext {
  now: () => Date;
}

const DAY_MS = 24 * 60 * 60 * 1000;

/** Store name (with the tagline under it), address, contact and KRA PIN; empty when all are off. */
export function sellerBlockHtml(seller: DocumentSeller, settings: TemplateSettings): string {
  const { header } = settings;
  if (!header.show_store_name && !header.show_store_address && !header.show_store_contact) {
    return '';
  }
  const lines = sellerLines(seller, {
    name: header.show_store_name,
    address: header.show_store_address,
    contact: header.show_store_contact,
  });
  const tagline = trimmed(header.tagline);
  return [
    '<div class="seller">',
    lines.name === null ? '' : `<div class="store-name">${escapeHtml(lines.name)}</div>`,
    lines.name !== null && tagline !== ''
      ? `<div class="tagline">${escapeHtml(tagline)}</div>`
      : '',
    linesHtml(lines.address, 'seller-line'),
    linesHtml(lines.contact, 'seller-line'),
    lines.taxId === null ? '' : `<div class="seller-line">${escapeHtml(lines.taxId)}</div>`,
    '</div>',
  ].join('');
}

function documentBlockHtml(order: DocumentOrder, settings: TemplateSettings): string {
  const { header } = settings;
  const title = trimmed(header.document_title);
  const date = documentDate(order.created_at);
  const titleSize = clamp(header.title_size_px, NUMBER_RANGES.title_size_px);
  return [
    '<div class="doc-meta">',
    title === ''
      ? ''
      : `<div class="doc-title" style="font-size: ${titleSize}px;">${escapeHtml(title)}</div>`,
    header.show_document_number
      ? `<h1 class="doc-number">${escapeHtml(orderNumberText(order))}</h1>`
      : '',
    header.show_document_date && date !== ''
      ? `<div class="doc-date">${escapeHtml(labelled('date', date, settings.branding.language))}</div>`
      : '',
    header.show_status_badge ? statusBadgeHtml(order) : '',
    '</div>',
  ].join('');
}

function headerHtml(order: DocumentOrder, seller: DocumentSeller, settings: TemplateSettings) {
  const brand = `<div class="doc-brand">${logoHtml(settings.branding, seller)}${sellerBlockHtml(seller, settings)}</div>`;
  const meta = documentBlockHtml(order, settings);
  const { layout, logo_position: position } = settings.header;
  if (layout !== 'split') {
    return `<header class="doc-header layout-${layout}">${brand}${meta}</header>`;
  }
  const columns = position === 'right' ? meta + brand : brand + meta;
  return `<header class="doc-header layout-split logo-${position}">${columns}</header>`;
}

function termsHtml(
  type: DocumentType,
  order: DocumentOrder,
  settings: TemplateSettings,
  now: () => Date,
): string {
  const language = settings.branding.language;
  let line = '';
  if (type === 'quotation') {
    const created = new Date(text(order.created_at));
    const start = Number.isNaN(created.getTime()) ? now() : created;
    const days = clamp(settings.quotation.validity_days, NUMBER_RANGES.validity_days);
    line = labelled(
      'valid_until',
      documentDate(new Date(start.getTime() + days * DAY_MS)),
      language,
    );
  } else if (type === 'invoice') {
    // An invoice with its own due date says so; an order printed as an invoice has none.
    const own = trimmed(order.payment_terms);
    const terms = own !== '' ? own : trimmed(settings.invoice.payment_terms);
    if (terms !== '') line = labelled('payment_terms', terms, language);
  }
  return line === '' ? '' : `<div class="doc-terms">${escapeHtml(line)}</div>`;
}

function addressHtml(lines: readonly string[]): string {
  return lines.length === 0 ? '<div class="muted">—</div>' : linesHtml(lines, 'address-line');
}

function customerHtml(order: DocumentOrder, settings: TemplateSettings): string {
  const flags = settings.customer;
  if (
    !flags.show_billing_address &&
    !flags.show_shipping_address &&
    !flags.show_email &&
    !flags.show_phone
  ) {
    return '';
  }
  const language = settings.branding.language;
  const contacts = contactLines(order, settings);
  const columns: string[] = [];
  if (flags.show_billing_address) {
    const billing = record(order.billing_address) ?? record(order.shipping_address);
    // The bill goes to the customer by name even when the order holds no address for them.
    const billed = addressLines(billing, personName(record(order.customer)));
    columns.push(
      `<div class="party"><div class="section-label">${escapeHtml(label('bill_to', language))}</div>` +
        `${addressHtml(billed)}${linesHtml(contacts, 'contact-line')}</div>`,
    );
  }
  if (flags.show_shipping_address) {
    const contactsHere = flags.show_billing_address ? [] : contacts;
    columns.push(
      `<div class="party"><div class="section-label">${escapeHtml(label('ship_to', language))}</div>` +
        `${addressHtml(addressLines(order.shipping_address))}${linesHtml(contactsHere, 'contact-line')}</div>`,
    );
  }
  if (columns.length === 0) {
    if (contacts.length === 0) return '';
    columns.push(`<div class="party">${linesHtml(contacts, 'contact-line')}</div>`);
  }
  return `<section class="doc-parties">${columns.join('')}</section>`;
}

function itemsHtml(order: DocumentOrder, settings: TemplateSettings, currency: string): string {
  const flags = settings.line_items;
  const language = settings.branding.language;
  const head = (key: string, className = '') =>
    `<th${className === '' ? '' : ` class="${className}"`}>${escapeHtml(label(key, language))}</th>`;
  const headers = [
    flags.show_line_number ? '<th class="num">#</th>' : '',
    head('item'),
    flags.show_sku ? head('sku') : '',
    head('qty', 'qty'),
    flags.show_unit_price ? head('unit_price', 'money') : '',
    flags.show_amount ? head('amount', 'money') : '',
  ].filter((cell) => cell !== '');
  const items = itemViews(order, currency);
  const rows = items.map((item, index) => {
    const picture = safeUrl(item.image);
    const thumbnail =
      flags.show_product_image && picture !== null
        ? `<img class="thumb" src="${escapeHtml(picture)}" alt="">`
        : '';
    const variant =
      flags.show_variant && item.variant !== ''
        ? `<div class="variant">${escapeHtml(item.variant)}</div>`
        : '';
    return [
      '<tr>',
      flags.show_line_number ? `<td class="num">${index + 1}</td>` : '',
      `<td class="item"><div class="item-cell">${thumbnail}<div class="item-text"><strong>${escapeHtml(item.title)}</strong>${variant}</div></div></td>`,
      flags.show_sku ? `<td class="sku">${escapeHtml(item.sku || '—')}</td>` : '',
      `<td class="qty">${item.quantity}</td>`,
      flags.show_unit_price ? `<td class="money">${escapeHtml(item.unitPrice)}</td>` : '',
      flags.show_amount ? `<td class="money">${escapeHtml(item.lineAmount)}</td>` : '',
      '</tr>',
    ].join('');
  });
  if (rows.length === 0) {
    rows.push(
      `<tr><td class="empty" colspan="${headers.length}">${escapeHtml(label('no_items', language))}</td></tr>`,
    );
  }
  return (
    `<section class="doc-items"><h2 class="section-label">${escapeHtml(label('items_heading', language))}</h2>` +
    `<table class="items"><thead><tr>${headers.join('')}</tr></thead><tbody>${rows.join('')}</tbody></table></section>`
  );
}

function totalsHtml(
  type: DocumentType,
  order: DocumentOrder,
  seller: DocumentSeller,
  settings: TemplateSettings,
  currency: string,
): string {
  const rows = totalsRows(order, seller, settings, currency);
  const settlement = settlementTotalsRows(type, order, seller, settings, currency);
  if (rows === null && settlement.length === 0) return '';
  const payment = rows === null ? null : paymentShown(order, settings);
  const row = (entry: TotalsRow) =>
    `<tr${entry.total ? ' class="grand-total"' : ''}><th>${escapeHtml(entry.label)}</th><td class="money">${escapeHtml(entry.value)}</td></tr>`;
  const body = (rows ?? []).map(row);
  if (payment !== null) {
    body.push(
      `<tr class="paid-via"><th>${escapeHtml(payment.label)}</th><td>${escapeHtml(payment.method)}</td></tr>`,
    );
  }
  body.push(...settlement.map(row));
  return `<table class="totals"><tbody>${body.join('')}</tbody></table>`;
}

function notesHtml(order: DocumentOrder, settings: TemplateSettings): string {
  const notes = text(order.notes);
  if (notes.trim() === '') return '';
  return (
    `<section class="doc-notes"><h2 class="section-label">${escapeHtml(label('notes', settings.branding.language))}</h2>` +
    `<p class="block-body">${escapeHtml(notes)}</p></section>`
  );
}

function footerHtml(seller: DocumentSeller, settings: TemplateSettings): string {
  const thanks = thankYouShown(settings);
  const help = helpLine(settings, seller, 'Questions? ');
  if (thanks === '' && help === '') return '';
  return (
    '<footer class="doc-footer">' +
    (thanks === '' ? '' : `<div class="thank-you">${escapeHtml(thanks)}</div>`) +
    (help === '' ? '' : `<div class="help-line">${escapeHtml(help)}</div>`) +
    '</footer>'
  );
}

export function fullSheetHtml(
  type: DocumentType,
  order: DocumentOrder,
  seller: DocumentSeller,
  settings: TemplateSettings,
  context: SheetContext,
): string {
  const currency = documentCurrency(order, seller);
  return [
    sheetOpeningTag(settings.branding, `doc-${type}`),
    headerHtml(order, seller, settings),
    voidMarkHtml(order, settings.branding.language),
    termsHtml(type, order, settings, context.now),
    customerHtml(order, settings),
    itemsHtml(order, settings, currency),
    totalsHtml(type, order, seller, settings, currency),
    blocksHtml(settings.blocks, context),
    notesHtml(order, settings),
    footerHtml(seller, settings),
    '</div>',
  ].join('');
}
