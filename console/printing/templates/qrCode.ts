/**
 * QR codes on printed documents. A drawer turns a text into SVG markup of the given
 * size (one-module quiet zone, error correction M) or gives null when it cannot; the
 * document then shows a dashed box labelled "QR" in the code's place.
 */
import { escapeHtml } from './html';

export type QrSvgDrawer = (content: string, sizePx: number) => string | null;

/**
 * The drawer used when the caller brings none. The console carries no QR encoder yet,
 * so it draws nothing and documents print the labelled box; the ESC/POS receipt is
 * unaffected, since the printer draws its own code.
 */
export const drawQrSvg: QrSvgDrawer = () => null;

/** The code for `content` at `sizePx`, or the labelled box when it cannot be drawn. */
export function qrHtml(content: string, sizePx: number, draw: QrSvgDrawer): string {
  let svg: string | null = null;
  try {
    svg = draw(content, sizePx);
  } catch (error) {
    console.warn('[printing] QR code could not be drawn', error);
  }
  if (svg !== null && svg !== '') {
    return `<div class="qr-code" style="width: ${sizePx}px; height: ${sizePx}px;">${svg}</div>`;
  }
  return `<div class="qr-code qr-missing" style="width: ${sizePx}px; height: ${sizePx}px;" title="${escapeHtml(content)}">QR</div>`;
}
