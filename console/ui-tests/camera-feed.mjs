// Pictures for Chromium's fake camera: a YUV4MPEG2 file showing an EAN-13 drawn by the
// barcode reader package's own writer, or a blank picture.
import assert from 'node:assert/strict';
import { Buffer } from 'node:buffer';
import { readFile } from 'node:fs/promises';
import { URL } from 'node:url';
import { prepareZXingModule, writeBarcode } from 'zxing-wasm/writer';

const FRAME = { width: 640, height: 480 };
/** Pixels per module: big enough for the reader at the fake camera's 640 x 480. */
const MODULE_PX = 4;
const QUIET_MODULES = 12;
const BAR_HEIGHT_PX = 240;

/** The code's bars as rows of 0 (black) and 255 (white), one byte per module. */
export async function ean13Symbol(code) {
  const wasm = await readFile(
    new URL('../node_modules/zxing-wasm/dist/writer/zxing_writer.wasm', import.meta.url),
  );
  prepareZXingModule({
    overrides: {
      wasmBinary: wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength),
    },
  });
  const written = await writeBarcode(code, { format: 'EAN13', addQuietZones: false });
  assert.equal(written.error, '', `the writer drew ${code}`);
  return written.symbol;
}

/**
 * A YUV4MPEG2 file (4:2:0, I420 planes) of `frames` identical frames: white, with the
 * symbol (if any) in the middle, its single row of modules stretched to the bar height.
 */
export function y4mOf(symbol, frames = 3) {
  const { width, height } = FRAME;
  const luma = Buffer.alloc(width * height, 235);
  if (symbol !== null) {
    const barsWidth = symbol.width * MODULE_PX;
    assert.ok(barsWidth + 2 * QUIET_MODULES * MODULE_PX <= width, 'the code fits the frame');
    const left = Math.floor((width - barsWidth) / 2);
    const top = Math.floor((height - BAR_HEIGHT_PX) / 2);
    for (let y = 0; y < BAR_HEIGHT_PX; y += 1) {
      for (let x = 0; x < barsWidth; x += 1) {
        if (symbol.data[Math.floor(x / MODULE_PX)] === 0) luma[(top + y) * width + left + x] = 16;
      }
    }
  }
  const chroma = Buffer.alloc((width / 2) * (height / 2), 128);
  const header = Buffer.from(`YUV4MPEG2 W${width} H${height} F10:1 Ip A1:1 C420jpeg\n`);
  const frame = Buffer.concat([Buffer.from('FRAME\n'), luma, chroma, chroma]);
  return Buffer.concat([header, ...Array.from({ length: frames }, () => frame)]);
}
