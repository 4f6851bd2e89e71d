/** The delivery manifest: one run sheet for a rider, one stop per order. */
import { blocksHtml } from './blockHtml';
import { clamp, logoHtml, sheetOpeningTag } from './branding';
import {
  amount,
  documentCurrency,
  firstText,
  personName,
  record,
  records,
  sellerEmail,
  text,
  trimmed,
  type DocumentOrder,
  type DocumentSeller,
} from './documentData';
import { documentDate, money } from './format';
import type { SheetContext } from './fullSheet';
import { escapeHtml } from './html';
import { label, type DocumentLanguage } from './labels';
import { NUMBER_RANGES, type TemplateSettings } from './settings';

export interface ManifestStop {
  reference: string;
  customer: string;
  phone: string;
  address: string;
  items: string;
  deliveryFee: number;
  /** Cash the rider collects, or null for an order that is already paid for. */
  cashToCollect: number | null;
}

const ITEMS_SUMMARY_LIMIT = 80;

function isCashOnDelivery(method: string): boolean {
  const lower = method.toLowerCase();
  return lower === 'cod' || lower.includes('cash_on') || lower.includes('cash on');
}

/** What the run sheet prints for one order. */
export function manifestStop(order: DocumentOrder): ManifestStop {
  const payment = record(order.payment);
  const shipping = record(order.shipping_address);
  const unpaid = trimmed(payment?.status).toLowerCase() !== 'paid';
  const items = records(order.items)
    .map((item) => `${amount(item.quantity) ?? 1}× ${trimmed(item.title) || 'Item'}`)
    .join(', ');
  const id = trimmed(order._id);
  return {
    reference: trimmed(order.order_number) || id.slice(-6),
    customer:
      personName(record(order.customer)) ||
      firstText(shipping?.full_name) ||
      personName(shipping) ||
      '—',
    phone: firstText(record(order.customer)?.phone, shipping?.phone),
    address: [
      firstText(shipping?.address_line_1, shipping?.address1),
      firstText(shipping?.address_line_2, shipping?.address2),
      trimmed(shipping?.city),
    ]
      .filter((part) => part !== '')
      .join(', '),
    items:
      items.length > ITEMS_SUMMARY_LIMIT ? `${items.slice(0, ITEMS_SUMMARY_LIMIT - 3)}…` : items,
    deliveryFee: amount(order.shipping_cost) ?? 0,
    cashToCollect:
      isCashOnDelivery(text(payment?.method)) && unpaid ? (amount(order.total) ?? 0) : null,
  };
}

interface ManifestView {
  settings: TemplateSettings;
  seller: DocumentSeller;
  stops: ManifestStop[];
  currency: string;
  language: DocumentLanguage;
  title: string;
  dispatchDate: string;
}

function riderValue(value: string, receipt: boolean): string {
  const given = value.trim();
  if (given !== '') return `<strong>${escapeHtml(given)}</strong>`;
  return receipt ? '________________' : '<span class="write-line"></span>';
}

function riderLines(view: ManifestView, receipt: boolean): string {
  const { manifest } = view.settings;
  return (
    `<div class="rider-fields">` +
    `<div class="rider-field">${escapeHtml(label('rider', view.language))}: ${riderValue(manifest.rider_name, receipt)}</div>` +
    `<div class="rider-field">${escapeHtml(label('rider_phone', view.language))}: ${riderValue(manifest.rider_phone, receipt)}</div>` +
    '</div>'
  );
}

function signatures(view: ManifestView): string {
  return ['rider_signature', 'manager_signature']
    .map(
      (key) =>
        `<section class="block block-signature"><div class="signature-line"></div><div class="signature-label">${escapeHtml(label(key, view.language))}</div></section>`,
    )
    .join('');
}

function sum(values: readonly (number | null)[]): number {
  return values.reduce<number>((total, value) => total + (value ?? 0), 0);
}

function fullManifest(view: ManifestView, context: SheetContext): string {
  const { settings, seller, stops, currency, language } = view;
  const options = settings.manifest;
  const { header } = settings;
  const storeName = header.show_store_name ? trimmed(seller.store_name) : '';
  const tagline = trimmed(header.tagline);
  const contact = header.show_store_contact
    ? [sellerEmail(seller), trimmed(seller.phone)].filter((line) => line !== '')
    : [];
  const titleSize = clamp(header.title_size_px, NUMBER_RANGES.title_size_px);
  const headerHtml =
    '<header class="doc-header layout-split">' +
    `<div class="doc-brand">${logoHtml(settings.branding, seller)}` +
    (storeName === '' ? '' : `<div class="store-name">${escapeHtml(storeName)}</div>`) +
    (storeName !== '' && tagline !== ''
      ? `<div class="tagline">${escapeHtml(tagline)}</div>`
      : '') +
    contact.map((line) => `<div class="seller-line">${escapeHtml(line)}</div>`).join('') +
    '</div><div class="doc-meta">' +
    `<div class="doc-title" style="font-size: ${titleSize}px;">${escapeHtml(view.title)}</div>` +
    (header.show_document_date
      ? `<div class="doc-date">${escapeHtml(`${label('dispatch_date', language)}: ${view.dispatchDate}`)}</div>`
      : '') +
    `<div class="doc-stops">${escapeHtml(`${label('total_stops', language)}: ${stops.length}`)}</div>` +
    '</div></header>';

  const columns: {
    head: string;
    money?: boolean;
    cell: (stop: ManifestStop, index: number) => string;
  }[] = [
    { head: '#', cell: (_stop, index) => String(index + 1) },
    { head: label('order_no', language), cell: (stop) => escapeHtml(stop.reference) },
    { head: label('customer', language), cell: (stop) => escapeHtml(stop.customer) },
  ];
  if (options.show_phone_column) {
    columns.push({ head: label('phone', language), cell: (stop) => escapeHtml(stop.phone || '—') });
  }
  if (options.show_address_column) {
    columns.push({
      head: label('address', language),
      cell: (stop) => escapeHtml(stop.address || '—'),
    });
  }
  if (options.show_items_column) {
    columns.push({
      head: label('items_heading', language),
      cell: (stop) => escapeHtml(stop.items),
    });
  }
  const leading = columns.length;
  if (options.show_delivery_fee_column) {
    columns.push({
      head: label('delivery_fee', language),
      money: true,
      cell: (stop) => escapeHtml(money(stop.deliveryFee, currency)),
    });
  }
  if (options.show_cod_column) {
    columns.push({
      head: label('cod_collect', language),
      money: true,
      cell: (stop) =>
        escapeHtml(
          stop.cashToCollect === null
            ? label('prepaid', language)
            : money(stop.cashToCollect, currency),
        ),
    });
  }
  if (options.show_signature_column) {
    columns.push({ head: label('sign', language), cell: () => '<span class="write-line"></span>' });
  }
  const cellClass = (column: (typeof columns)[number]) =>
    column.money === true ? ' class="money"' : '';
  const headRow = columns
    .map((column) => `<th${cellClass(column)}>${escapeHtml(column.head)}</th>`)
    .join('');
  const bodyRows = stops
    .map(
      (stop, index) =>
        '<tr>' +
        columns
          .map((column) => `<td${cellClass(column)}>${column.cell(stop, index)}</td>`)
          .join('') +
        '</tr>',
    )
    .join('');
  let footer = '';
  if (options.show_cod_column || options.show_delivery_fee_column) {
    const totalLabel = options.show_cod_column ? 'total_cod' : 'total_delivery_fees';
    footer =
      `<tfoot><tr><th colspan="${leading}">${escapeHtml(label(totalLabel, language))}</th>` +
      (options.show_delivery_fee_column
        ? `<td class="money">${escapeHtml(money(sum(stops.map((stop) => stop.deliveryFee)), currency))}</td>`
        : '') +
      (options.show_cod_column
        ? `<td class="money">${escapeHtml(money(sum(stops.map((stop) => stop.cashToCollect)), currency))}</td>`
        : '') +
      (options.show_signature_column ? '<td></td>' : '') +
      '</tr></tfoot>';
  }
  return [
    headerHtml,
    riderLines(view, false),
    `<table class="manifest-stops"><thead><tr>${headRow}</tr></thead><tbody>${bodyRows}</tbody>${footer}</table>`,
    blocksHtml(settings.blocks, context),
    `<div class="manifest-signatures">${signatures(view)}</div>`,
  ].join('');
}

function receiptManifest(view: ManifestView, context: SheetContext): string {
  const { settings, seller, stops, currency, language } = view;
  const options = settings.manifest;
  const { header } = settings;
  const storeName = header.show_store_name ? trimmed(seller.store_name) : '';
  const contact = header.show_store_contact
    ? [trimmed(seller.phone), sellerEmail(seller)].filter((part) => part !== '').join(' · ')
    : '';
  const dispatch = [
    header.show_document_date ? `${label('dispatch_date', language)}: ${view.dispatchDate}` : '',
    `${label('total_stops', language)}: ${stops.length}`,
  ]
    .filter((part) => part !== '')
    .join(' · ');
  const line = (name: string, value: string) =>
    `<div class="stop-line">${escapeHtml(`${label(name, language)}: ${value}`)}</div>`;
  const stopBlocks = stops.map((stop, index) => {
    const fields = [
      options.show_phone_column ? line('phone', stop.phone || '—') : '',
      options.show_address_column ? line('address', stop.address || '—') : '',
      options.show_items_column && stop.items !== '' ? line('items_heading', stop.items) : '',
      options.show_delivery_fee_column
        ? line('delivery_fee', money(stop.deliveryFee, currency))
        : '',
      options.show_cod_column
        ? line(
            'cod_collect',
            stop.cashToCollect === null
              ? label('prepaid', language)
              : money(stop.cashToCollect, currency),
          )
        : '',
      options.show_signature_column
        ? `<div class="stop-line">${escapeHtml(label('sign', language))}: ________________</div>`
        : '',
    ].join('');
    return (
      `<div class="stop"><div class="stop-head"><strong>${escapeHtml(`${index + 1}. ${stop.reference} — ${stop.customer}`)}</strong></div>` +
      `${fields}</div>`
    );
  });
  const totals = [
    options.show_delivery_fee_column
      ? line('total_delivery_fees', money(sum(stops.map((stop) => stop.deliveryFee)), currency))
      : '',
    options.show_cod_column
      ? line('total_cod', money(sum(stops.map((stop) => stop.cashToCollect)), currency))
      : '',
  ].join('');
  return [
    '<div class="receipt-top align-center">',
    logoHtml(settings.branding, seller),
    `<div class="doc-title">${escapeHtml(view.title)}</div>`,
    storeName === '' ? '' : `<div class="store-name">${escapeHtml(storeName)}</div>`,
    contact === '' ? '' : `<div class="seller-line">${escapeHtml(contact)}</div>`,
    `<div class="seller-line">${escapeHtml(dispatch)}</div>`,
    '</div>',
    '<hr class="divider">',
    riderLines(view, true),
    '<hr class="divider">',
    stopBlocks.join('<hr class="divider">'),
    '<hr class="divider">',
    totals === '' ? '' : `<div class="manifest-totals">${totals}</div>`,
    blocksHtml(settings.blocks, context),
    signatures(view),
  ].join('');
}

/** One manifest sheet for all the orders, in the order given. */
export function manifestSheetHtml(
  orders: readonly DocumentOrder[],
  seller: DocumentSeller,
  settings: TemplateSettings,
  context: SheetContext,
): string {
  const list = records(orders);
  const first = list[0] ?? null;
  const view: ManifestView = {
    settings,
    seller,
    stops: list.map(manifestStop),
    currency: documentCurrency(first, seller),
    language: settings.branding.language,
    title: trimmed(settings.header.document_title) || 'Delivery manifest',
    dispatchDate: documentDate(context.now()),
  };
  const blockContext = { ...context, order: first };
  const receipt = settings.branding.paper_size === 'receipt';
  return [
    sheetOpeningTag(settings.branding, 'doc-deliveryManifest'),
    receipt ? receiptManifest(view, blockContext) : fullManifest(view, blockContext),
    '</div>',
  ].join('');
}
