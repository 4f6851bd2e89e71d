import { readFile } from 'node:fs/promises';
import { beforeAll, describe, expect, it } from 'vitest';
import { prepareZXingModule as prepareReader, readBarcodes } from 'zxing-wasm/reader';
import {
  prepareZXingModule as prepareWriter,
  writeBarcode,
  type WriteInputBarcodeFormat,
} from 'zxing-wasm/writer';
import {
  CAMERA_BLOCKED_TEXT,
  CAMERA_FAILED_TEXT,
  CAMERA_READER_OPTIONS,
  CAMERA_UNAVAILABLE_TEXT,
  cameraErrorText,
  printedCode,
  startDecodeLoop,
} from './cameraScan';

describe('cameraErrorText', () => {
  it.each([
    [
      'NotAllowedError',
      new DOMException('Permission denied', 'NotAllowedError'),
      CAMERA_BLOCKED_TEXT,
    ],
    ['SecurityError', new DOMException('Insecure', 'SecurityError'), CAMERA_BLOCKED_TEXT],
    ['NotFoundError', new DOMException('No device', 'NotFoundError'), CAMERA_UNAVAILABLE_TEXT],
    ['NotReadableError', new DOMException('In use', 'NotReadableError'), CAMERA_UNAVAILABLE_TEXT],
    [
      'OverconstrainedError',
      { name: 'OverconstrainedError', constraint: 'facingMode' },
      CAMERA_UNAVAILABLE_TEXT,
    ],
    ['AbortError', new DOMException('Aborted', 'AbortError'), CAMERA_FAILED_TEXT],
    ['a plain Error', new Error('wasm fetch failed'), CAMERA_FAILED_TEXT],
    ['a TypeError', new TypeError('getUserMedia is not a function'), CAMERA_FAILED_TEXT],
    ['a string', 'NotAllowedError', CAMERA_FAILED_TEXT],
    ['null', null, CAMERA_FAILED_TEXT],
    ['a name that is not text', { name: 42 }, CAMERA_FAILED_TEXT],
  ])('%s', (_case, error, text) => {
    expect(cameraErrorText(error)).toBe(text);
  });
});

// The real reader and writer (the same .wasm files the till ships), loaded from disk.
async function wasmBinary(file: string): Promise<ArrayBuffer> {
  const bytes = await readFile(
    new URL(`../../node_modules/zxing-wasm/dist/${file}`, import.meta.url),
  );
  return bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer;
}

/** A symbol drawn as a camera would see it: 3 px modules, black on white, quiet zone round. */
async function drawn(text: string, format: WriteInputBarcodeFormat): Promise<ImageData> {
  const written = await writeBarcode(text, { format, addQuietZones: false });
  if (written.error !== '') throw new Error(`No ${format} of ${text}: ${written.error}`);
  const symbol = written.symbol;
  const scale = 3;
  const margin = 12 * scale;
  const width = symbol.width * scale + 2 * margin;
  const height = Math.max(symbol.height * scale, 60) + 2 * margin;
  const data = new Uint8ClampedArray(width * height * 4).fill(255);
  for (let y = margin; y < height - margin; y += 1) {
    // The symbol's rows stretched over the drawn height (a 2D symbol keeps its square).
    const row = Math.min(
      symbol.height - 1,
      Math.floor(((y - margin) / (height - 2 * margin)) * symbol.height),
    );
    for (let x = margin; x < width - margin; x += 1) {
      const module = symbol.data[row * symbol.width + Math.floor((x - margin) / scale)] ?? 255;
      const at = (y * width + x) * 4;
      data[at] = data[at + 1] = data[at + 2] = module;
    }
  }
  return { data, width, height, colorSpace: 'srgb' };
}

describe('the reader options the camera uses', () => {
  beforeAll(async () => {
    prepareReader({ overrides: { wasmBinary: await wasmBinary('reader/zxing_reader.wasm') } });
    prepareWriter({ overrides: { wasmBinary: await wasmBinary('writer/zxing_writer.wasm') } });
  });

  it.each<[WriteInputBarcodeFormat, string, string]>([
    ['EAN13', '616200000001', '6162000000016'],
    ['EAN8', '9638507', '96385074'],
    ['UPCA', '03600029145', '036000291452'],
    ['UPCE', '0123456', '01234565'],
    ['Code128', 'KOV-128/abc', 'KOV-128/abc'],
    ['Code39', 'KOVRIN-39', 'KOVRIN-39'],
    ['Code93', 'KOVRIN-93', 'KOVRIN-93'],
    ['ITF', '00012345678905', '00012345678905'],
    ['Codabar', 'A40156B', 'A40156B'],
    ['QRCode', 'https://kovrin.test/p/123', 'https://kovrin.test/p/123'],
    ['PDF417', 'Unga wa ngano 2kg', 'Unga wa ngano 2kg'],
  ])('read a %s as printed', async (format, written, printed) => {
    const [found] = await readBarcodes(await drawn(written, format), CAMERA_READER_OPTIONS);
    expect(found?.isValid).toBe(true);
    expect(found && printedCode(found)).toBe(printed);
  });

  it.each<WriteInputBarcodeFormat>(['DataMatrix', 'AztecCode'])(
    'leave a %s alone (not a format the till takes)',
    async (format) => {
      const results = await readBarcodes(await drawn('KOVRIN', format), CAMERA_READER_OPTIONS);
      expect(results.filter((result) => result.isValid)).toEqual([]);
    },
  );
});

describe('printedCode', () => {
  it.each([
    ['UPC-A read as 13 digits', '0036000291452', 'UPCA', '', '036000291452'],
    ['EAN-13 starting with 0', '0036000291452', 'EAN13', '', '036000291452'],
    ['EAN-13 of a Kenyan product', '6162000000016', 'EAN13', '', '6162000000016'],
    ['UPC-E with its printed form', '0012345000065', 'UPCE', '{"UPCE":"01234565"}', '01234565'],
    ['UPC-E without details', '0012345000065', 'UPCE', '', '0012345000065'],
    ['UPC-E with odd details', '0012345000065', 'UPCE', '{"UPCE":"12"}', '0012345000065'],
    ['EAN-8', '96385074', 'EAN8', '', '96385074'],
    ['a QR code holding 13 digits', '0036000291452', 'QRCode', '', '0036000291452'],
    ['Code 128 starting with 0', '0123', 'Code128', '', '0123'],
  ])('%s', (_case, text, format, extra, printed) => {
    expect(printedCode({ text, format, extra })).toBe(printed);
  });
});

/** Frames that tick only when the test says, and decodes that settle only when it says. */
function harness() {
  const ticks: (() => void)[] = [];
  const decodes: { resolve: (code: string | null) => void; reject: (error: unknown) => void }[] =
    [];
  const codes: string[] = [];
  const errors: unknown[] = [];
  const loop = startDecodeLoop({
    schedule: (run) => {
      ticks.push(run);
      return () => {
        ticks.splice(ticks.indexOf(run), 1);
      };
    },
    decodeFrame: () =>
      new Promise((resolve, reject) => {
        decodes.push({ resolve, reject });
      }),
    onCode: (code) => codes.push(code),
    onError: (error) => errors.push(error),
  });
  const frame = () => {
    const run = ticks.shift();
    if (run === undefined) throw new Error('No frame is scheduled');
    run();
  };
  // Lets a settled decode's callbacks run.
  const settle = () =>
    new Promise((resolve) => {
      setTimeout(resolve, 0);
    });
  return { loop, ticks, decodes, codes, errors, frame, settle };
}

describe('startDecodeLoop', () => {
  it('never reads two frames at once, and stops at the first code', async () => {
    const run = harness();
    run.frame();
    run.frame();
    run.frame();
    expect(run.decodes).toHaveLength(1);

    run.decodes[0]?.resolve(null);
    await run.settle();
    run.frame();
    expect(run.decodes).toHaveLength(2);

    run.decodes[1]?.resolve('6162000000014');
    await run.settle();
    expect(run.codes).toEqual(['6162000000014']);
    expect(run.ticks).toEqual([]);
  });

  it('reads on past a blank text', async () => {
    const run = harness();
    run.frame();
    run.decodes[0]?.resolve('  ');
    await run.settle();
    expect(run.codes).toEqual([]);
    run.frame();
    expect(run.decodes).toHaveLength(2);
  });

  it('reports nothing once stopped, even a code read before it stopped', async () => {
    const run = harness();
    run.frame();
    run.loop.stop();
    run.decodes[0]?.resolve('6162000000014');
    await run.settle();
    expect(run.codes).toEqual([]);
    expect(run.ticks).toEqual([]);
  });

  it('ends on a reader failure and reports it once', async () => {
    const run = harness();
    run.frame();
    const failure = new Error('RuntimeError: unreachable');
    run.decodes[0]?.reject(failure);
    await run.settle();
    expect(run.errors).toEqual([failure]);
    expect(run.ticks).toEqual([]);
    expect(run.codes).toEqual([]);
  });
});
