/** An order on an 80 mm receipt roll: every document type but the manifest. */
import { blocksHtml } from './blockHtml';
import { clamp, logoHtml, sheetOpeningTag } from './branding';
import {
  documentCurrency,
  orderNumberText,
  personName,
  record,
  trimmed,
  type DocumentOrder,
  type DocumentSeller,
} from './documentData';
import type { DocumentType } from './documentTypes';
import { addressLines, documentDate, sellerLines } from './format';
import type { SheetContext } from './fullSheet';
import { escapeHtml } from './html';
import { label } from './labels';
import { NUMBER_RANGES, type TemplateSettings } from './settings';
import {
  contactLines,
  helpLine,
  itemViews,
  linesHtml,
  paymentShown,
  settlementTotalsRows,
  statusBadgeHtml,
  thankYouShown,
  totalsRows,
  voidMarkHtml,
} from './sheetParts';

const DIVIDER = '<hr class="divider">';

function topHtml(order: DocumentOrder, seller: DocumentSeller, settings: TemplateSettings) {
  const { header } = settings;
  const title = trimmed(header.document_title);
  const titleSize = clamp(header.title_size_px, NUMBER_RANGES.title_size_px);
  const lines = sellerLines(seller, {
    name: header.show_store_name,
    address: header.show_store_address,
    contact: header.show_store_contact,
  });
  const anyStoreLine =
    header.show_store_name || header.show_store_address || header.show_store_contact;
  const tagline = trimmed(header.tagline);
  const align = header.layout === 'stacked' ? 'left' : 'center';
  return [
    `<div class="receipt-top align-${align}">`,
    logoHtml(settings.branding, seller),
    title === ''
      ? ''
      : `<div class="doc-title" style="font-size: ${titleSize}px;">${escapeHtml(title)}</div>`,
    lines.name === null ? '' : `<div class="store-name">${escapeHtml(lines.name)}</div>`,
    lines.name !== null && tagline !== ''
      ? `<div class="tagline">${escapeHtml(tagline)}</div>`
      : '',
    linesHtml(lines.address, 'seller-line'),
    linesHtml(lines.contact, 'seller-line'),
    anyStoreLine && lines.taxId !== null
      ? `<div class="seller-line">${escapeHtml(lines.taxId)}</div>`
      : '',
    header.show_status_badge ? statusBadgeHtml(order) : '',
    '</div>',
    DIVIDER,
  ].join('');
}

function customerHtml(order: DocumentOrder, settings: TemplateSettings): string {
  const flags = settings.customer;
  const anyOn =
    flags.show_billing_address ||
    flags.show_shipping_address ||
    flags.show_email ||
    flags.show_phone;
  const name = anyOn ? personName(record(order.customer)) : '';
  const lines = [
    name === '' ? '' : `<div class="customer-name">${escapeHtml(name)}</div>`,
    linesHtml(contactLines(order, settings), 'contact-line'),
    flags.show_shipping_address
      ? linesHtml(addressLines(order.shipping_address), 'address-line')
      : '',
    flags.show_billing_address
      ? linesHtml(
          addressLines(record(order.billing_address) ?? record(order.shipping_address)),
          'address-line',
        )
      : '',
  ].join('');
  return lines === '' ? '' : `<div class="receipt-customer">${lines}</div>${DIVIDER}`;
}

function orderLineHtml(order: DocumentOrder, settings: TemplateSettings): string {
  const { header } = settings;
  const date = documentDate(order.created_at);
  return [
    header.show_document_number
      ? `<div class="receipt-order">Order <strong>${escapeHtml(orderNumberText(order))}</strong></div>`
      : '',
    header.show_document_date && date !== ''
      ? `<div class="receipt-date">${escapeHtml(date)}</div>`
      : '',
    DIVIDER,
  ].join('');
}

function itemsHtml(
  type: DocumentType,
  order: DocumentOrder,
  seller: DocumentSeller,
  settings: TemplateSettings,
  currency: string,
): string {
  const flags = settings.line_items;
  const language = settings.branding.language;
  const columns =
    2 +
    (flags.show_line_number ? 1 : 0) +
    (flags.show_unit_price ? 1 : 0) +
    (flags.show_amount ? 1 : 0);
  const rows = itemViews(order, currency).map((item, index) => {
    const details = [
      flags.show_variant && item.variant !== ''
        ? `<div class="variant">${escapeHtml(item.variant)}</div>`
        : '',
      flags.show_sku && item.sku !== '' ? `<div class="sku">${escapeHtml(item.sku)}</div>` : '',
    ].join('');
    return [
      '<tr>',
      flags.show_line_number ? `<td class="num">${index + 1}.</td>` : '',
      `<td class="item">${escapeHtml(item.title)}${details}</td>`,
      `<td class="qty">${item.quantity}×</td>`,
      flags.show_unit_price ? `<td class="money">${escapeHtml(item.unitPrice)}</td>` : '',
      flags.show_amount ? `<td class="money">${escapeHtml(item.lineAmount)}</td>` : '',
      '</tr>',
    ].join('');
  });
  if (rows.length === 0) {
    rows.push(
      `<tr><td class="empty" colspan="${columns}">${escapeHtml(label('no_items', language))}</td></tr>`,
    );
  }
  const totals = [
    ...(totalsRows(order, seller, settings, currency) ?? []),
    ...settlementTotalsRows(type, order, seller, settings, currency),
  ];
  const footer = totals.map(
    (row) =>
      `<tr${row.total ? ' class="grand-total"' : ''}><th colspan="${columns - 1}">${escapeHtml(row.label)}</th>` +
      `<td class="money">${escapeHtml(row.value)}</td></tr>`,
  );
  return (
    `<table class="receipt-items"><tbody>${rows.join('')}</tbody>` +
    (footer.length === 0 ? '' : `<tfoot>${footer.join('')}</tfoot>`) +
    '</table>'
  );
}

function closingHtml(
  order: DocumentOrder,
  seller: DocumentSeller,
  settings: TemplateSettings,
  context: SheetContext,
): string {
  const payment = paymentShown(order, settings);
  const thanks = thankYouShown(settings);
  const help = helpLine(settings, seller, 'Need help? ');
  return [
    DIVIDER,
    payment === null
      ? ''
      : `<div class="paid-via align-center">${escapeHtml(`${payment.label} ${payment.method}`)}</div>`,
    blocksHtml(settings.blocks, context),
    thanks === '' ? '' : `<div class="thank-you align-center">${escapeHtml(thanks)}</div>`,
    help === '' ? '' : `<div class="help-line align-center">${escapeHtml(help)}</div>`,
  ].join('');
}

export function receiptSheetHtml(
  type: DocumentType,
  order: DocumentOrder,
  seller: DocumentSeller,
  settings: TemplateSettings,
  context: SheetContext,
): string {
  const currency = documentCurrency(order, seller);
  return [
    sheetOpeningTag(settings.branding, `doc-${type}`),
    topHtml(order, seller, settings),
    voidMarkHtml(order, settings.branding.language),
    customerHtml(order, settings),
    orderLineHtml(order, settings),
    itemsHtml(type, order, seller, settings, currency),
    closingHtml(order, seller, settings, context),
    '</div>',
  ].join('');
}
