/**
 * The camera scanner's barcode reader (the WebAssembly build of zxing-cpp). The till
 * imports this module only when the camera opens, so neither the reader's code nor its
 * .wasm file weighs on the till's first paint.
 */
import {
  prepareZXingModule,
  purgeZXingModule,
  readBarcodes,
  type ZXingModuleOverrides,
} from 'zxing-wasm/reader';
import readerWasmUrl from 'zxing-wasm/reader/zxing_reader.wasm?url';
import { CAMERA_READER_OPTIONS, printedCode } from './cameraScan';

/**
 * The .wasm file comes from the console's own files: left to itself the package fetches it
 * from a CDN, which an offline till cannot reach. One object for every call, so the
 * module compiled the first time is kept (the package compares overrides by identity).
 */
const OVERRIDES: ZXingModuleOverrides = {
  locateFile: (path: string, prefix: string) =>
    path.endsWith('.wasm') ? readerWasmUrl : prefix + path,
};

/** Reads one image: the first valid code in it as printed, or null. */
export type ReadBarcode = (image: ImageData) => Promise<string | null>;

/** Fetches and compiles the reader; resolves once it can read. */
export async function loadBarcodeReader(): Promise<ReadBarcode> {
  try {
    await prepareZXingModule({ overrides: OVERRIDES, fireImmediately: true });
  } catch (error) {
    // The package keeps the failed load; dropped, so "Try again" fetches the file afresh.
    purgeZXingModule();
    throw error;
  }
  return async (image) => {
    const results = await readBarcodes(image, CAMERA_READER_OPTIONS);
    const found = results.find((result) => result.isValid);
    return found === undefined ? null : printedCode(found);
  };
}
