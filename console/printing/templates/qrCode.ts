/**
 * QR codes on printed documents. A drawer turns a text into SVG markup of the given
 * size (one-module quiet zone, error correction M) or gives null when it cannot; the
 * document then shows a dashed box labelled "QR" in the code's place.
 */
import { encode } from 'uqr';
import { escapeHtml } from './html';

export type QrSvgDrawer = (content: string, sizePx: number) => string | null;

/**
 * The code as one SVG path of dark modules, scaled to `sizePx`; crisp edges keep the
 * modules sharp on thermal and laser printers alike. Null for empty content.
 */
export const drawQrSvg: QrSvgDrawer = (content, sizePx) => {
  if (content === '') return null;
  const { size, data } = encode(content, { ecc: 'M', border: 1 });
  let path = '';
  data.forEach((row, y) => {
    row.forEach((dark, x) => {
      if (dark) path += `M${x} ${y}h1v1h-1z`;
    });
  });
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${size} ${size}" width="${sizePx}" height="${sizePx}" shape-rendering="crispEdges" role="img" aria-label="QR code"><rect width="${size}" height="${size}" fill="#fff"/><path d="${path}" fill="#000"/></svg>`;
};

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
