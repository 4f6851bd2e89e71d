/** Custom blocks as printed HTML. Stored block fields are read with checks. */
import {
  IMAGE_WIDTHS_PERCENT,
  QR_SIZES_PX,
  SPACER_HEIGHT_RANGE,
  type TemplateBlock,
} from './blocks';
import { clamp } from './branding';
import { amount, text, trimmed, type DocumentOrder } from './documentData';
import { documentDate } from './format';
import { escapeHtml, safeUrl } from './html';
import { qrHtml, type QrSvgDrawer } from './qrCode';

export interface BlockContext {
  /** The order the document is for; the eTIMS block prints nothing without one. */
  order: DocumentOrder | null;
  drawQr: QrSvgDrawer;
  /** The public link of a sale's receipt, from its client id. */
  receiptLink: (clientUuid: string) => string;
}

const ETIMS_QR_PX = 140;

function on(value: unknown): boolean {
  return value === true;
}

function choice<T extends string>(value: unknown, allowed: readonly T[], fallback: T): T {
  return allowed.find((option) => option === value) ?? fallback;
}

function alignment(value: unknown): 'left' | 'center' | 'right' {
  return choice(value, ['left', 'center', 'right'] as const, 'center');
}

/** Text with its line breaks kept by the sheet's style. */
function paragraph(value: unknown): string {
  const body = text(value);
  return body.trim() === '' ? '' : `<p class="block-body">${escapeHtml(body)}</p>`;
}

function heading(value: unknown): string {
  const title = trimmed(value);
  return title === '' ? '' : `<h3 class="block-title">${escapeHtml(title)}</h3>`;
}

function boxed(block: TemplateBlock): string {
  return `<section class="block block-box block-${block.kind}">${heading(block.title)}${paragraph(block.body)}</section>`;
}

const BANK_FIELDS: readonly [string, string][] = [
  ['bank_name', 'Bank'],
  ['account_name', 'Account name'],
  ['account_number', 'Account number'],
  ['branch', 'Branch'],
  ['swift', 'SWIFT / BIC'],
];

function bankDetails(block: TemplateBlock): string {
  const rows = BANK_FIELDS.filter(([field]) => trimmed(block[field]) !== '').map(
    ([field, name]) =>
      `<div class="kv-row"><dt>${escapeHtml(name)}</dt><dd>${escapeHtml(trimmed(block[field]))}</dd></div>`,
  );
  const list = rows.length === 0 ? '' : `<dl class="kv-list">${rows.join('')}</dl>`;
  return `<section class="block block-box block-bank_details">${heading(block.title)}${list}</section>`;
}

function keyValue(block: TemplateBlock): string {
  const rows = (Array.isArray(block.rows) ? (block.rows as unknown[]) : [])
    .map((row) => (typeof row === 'object' && row !== null ? (row as Record<string, unknown>) : {}))
    .filter((row) => trimmed(row.key) !== '' || trimmed(row.value) !== '')
    .map(
      (row) =>
        `<div class="kv-row"><dt>${escapeHtml(trimmed(row.key))}</dt><dd>${escapeHtml(trimmed(row.value))}</dd></div>`,
    );
  const list = rows.length === 0 ? '' : `<dl class="kv-list">${rows.join('')}</dl>`;
  return `<section class="block block-box block-key_value">${heading(block.title)}${list}</section>`;
}

function signature(block: TemplateBlock): string {
  const line = on(block.show_line) ? '<div class="signature-line"></div>' : '';
  return `<section class="block block-signature">${line}<div class="signature-label">${escapeHtml(trimmed(block.label))}</div></section>`;
}

function image(block: TemplateBlock): string {
  const source = safeUrl(trimmed(block.url));
  if (source === null) return '';
  const width =
    IMAGE_WIDTHS_PERCENT[choice(block.width, ['small', 'medium', 'full'] as const, 'medium')];
  return (
    `<section class="block block-image align-${alignment(block.align)}">` +
    `<img src="${escapeHtml(source)}" alt="${escapeHtml(trimmed(block.alt))}" style="width: ${width}%;"></section>`
  );
}

function qr(block: TemplateBlock, context: BlockContext): string {
  const size = QR_SIZES_PX[choice(block.size, ['small', 'medium', 'large'] as const, 'medium')];
  const content = text(block.content);
  const code = content === '' ? '' : qrHtml(content, size, context.drawQr);
  const caption = trimmed(block.caption);
  const captionHtml = caption === '' ? '' : `<div class="qr-caption">${escapeHtml(caption)}</div>`;
  return `<section class="block block-qr align-${alignment(block.align)}">${code}${captionHtml}</section>`;
}

function spacer(block: TemplateBlock): string {
  const height = clamp(amount(block.height_px) ?? 24, SPACER_HEIGHT_RANGE);
  return `<div class="block block-spacer" style="height: ${height}px;"></div>`;
}

function twoColumn(block: TemplateBlock): string {
  const column = (title: unknown, body: unknown) =>
    `<div class="column">${heading(title)}${paragraph(body)}</div>`;
  return (
    `<section class="block block-two_column">${column(block.left_title, block.left_body)}` +
    `${column(block.right_title, block.right_body)}</section>`
  );
}

function monoLine(name: string, value: string): string {
  return `<div class="mono">${escapeHtml(name)} ${escapeHtml(value)}</div>`;
}

function etims(block: TemplateBlock, context: BlockContext): string {
  const { order } = context;
  if (order === null) return '';
  const title = heading(block.title);
  const cuNumber = trimmed(order.etims_cu_number);
  const qrUrl = trimmed(order.etims_qr_url);
  const parts: string[] = [title];
  if (cuNumber === '' && qrUrl === '') {
    const clientUuid = trimmed(order.client_uuid);
    if (clientUuid === '') {
      parts.push(
        '<p class="block-body muted">eTIMS data will appear here once the order is fiscalized.</p>',
      );
    } else {
      const link = context.receiptLink(clientUuid);
      parts.push(
        '<div class="etims-provisional">PROVISIONAL RECEIPT - NOT A FISCAL RECEIPT</div>',
        '<p class="block-body">KRA fiscalization is queued and completes automatically when this device syncs. Scan the code to retrieve the official KRA receipt once processed.</p>',
      );
      if (on(block.show_qr)) parts.push(qrHtml(link, ETIMS_QR_PX, context.drawQr));
      parts.push(`<div class="mono etims-link">${escapeHtml(link)}</div>`);
    }
  } else {
    if (on(block.show_cu_number)) parts.push(monoLine('CU Serial:', cuNumber || '—'));
    const invoiceNumber = trimmed(order.etims_invoice_number);
    if (on(block.show_invoice_number) && invoiceNumber !== '') {
      parts.push(monoLine('KRA Invoice #:', invoiceNumber));
    }
    const fiscalised = documentDate(order.etims_synced_at);
    if (fiscalised !== '') parts.push(monoLine('Fiscalized:', fiscalised));
    if (on(block.show_qr) && qrUrl !== '') parts.push(qrHtml(qrUrl, ETIMS_QR_PX, context.drawQr));
    const verifyUrl = safeUrl(qrUrl);
    if (on(block.show_verify_link) && verifyUrl !== null) {
      parts.push(
        `<a class="etims-verify" href="${escapeHtml(verifyUrl)}">Verify on KRA portal</a>`,
      );
    }
  }
  return `<section class="block block-box block-etims">${parts.join('')}</section>`;
}

/** One block as HTML; a kind this console does not know prints nothing. */
export function blockHtml(block: TemplateBlock, context: BlockContext): string {
  switch (block.kind) {
    case 'note':
    case 'terms':
      return boxed(block);
    case 'bank_details':
      return bankDetails(block);
    case 'key_value':
      return keyValue(block);
    case 'signature':
      return signature(block);
    case 'image':
      return image(block);
    case 'qr':
      return qr(block, context);
    case 'spacer':
      return spacer(block);
    case 'two_column':
      return twoColumn(block);
    case 'etims':
      return etims(block, context);
    default:
      return '';
  }
}

export function blocksHtml(blocks: readonly TemplateBlock[], context: BlockContext): string {
  return blocks.map((block) => blockHtml(block, context)).join('');
}
