/**
 * The camera scanner's rules, apart from the camera and the reader: which symbologies the
 * reader looks for, what a failed camera start says, and the frame loop that hands on
 * the first code it reads.
 */
import type { ReaderOptions, ReadInputBarcodeFormat } from 'zxing-wasm/reader';

/** Retail codes on packs, the common industrial ones, and QR and PDF417 labels. */
export const CAMERA_SCAN_FORMATS = [
  'EAN13',
  'EAN8',
  'UPCA',
  'UPCE',
  'Code128',
  'Code39',
  'Code93',
  'ITF',
  'Codabar',
  'QRCode',
  'PDF417',
] as const satisfies readonly ReadInputBarcodeFormat[];

/** One code per frame is all the till takes; `tryHarder` also reads tilted and dim codes. */
export const CAMERA_READER_OPTIONS: ReaderOptions = {
  formats: [...CAMERA_SCAN_FORMATS],
  tryHarder: true,
  maxNumberOfSymbols: 1,
};

/** What the reader says about one code it read (the fields the till looks at). */
export interface DecodedCode {
  text: string;
  format: string;
  /** JSON with format details; for UPC-E it holds the 8-digit code as printed. */
  extra: string;
}

function printedUpcE(extra: string): string | null {
  try {
    const details: unknown = JSON.parse(extra);
    const upcE =
      typeof details === 'object' && details !== null && 'UPCE' in details ? details.UPCE : null;
    return typeof upcE === 'string' && /^\d{8}$/.test(upcE) ? upcE : null;
  } catch {
    return null;
  }
}

/**
 * The code as printed under the bars, which is what a keyboard-wedge scanner types and
 * what a shop keys in: the reader gives every UPC code as 13 digits (UPC-A with a leading
 * 0, UPC-E expanded), so a UPC-A goes back to its 12 digits and a UPC-E to its 8. An
 * EAN-13 starting with 0 is the same symbol as a UPC-A and is printed as one.
 */
export function printedCode({ text, format, extra }: DecodedCode): string {
  if (format === 'UPCE') return printedUpcE(extra) ?? text;
  if ((format === 'UPCA' || format === 'EAN13') && /^0\d{12}$/.test(text)) return text.slice(1);
  return text;
}

export const CAMERA_BLOCKED_TEXT =
  'Camera access was blocked. Allow the camera for this site in the address bar, then try again.';
export const CAMERA_UNAVAILABLE_TEXT =
  'No usable camera was found, or it is in use by another app.';
export const CAMERA_FAILED_TEXT = 'Could not start the camera.';

const BLOCKED = new Set(['NotAllowedError', 'SecurityError']);
const UNAVAILABLE = new Set(['NotFoundError', 'NotReadableError', 'OverconstrainedError']);

/** What the till says when the camera (or the reader behind it) could not be started. */
export function cameraErrorText(error: unknown): string {
  const name =
    typeof error === 'object' && error !== null && 'name' in error && typeof error.name === 'string'
      ? error.name
      : '';
  if (BLOCKED.has(name)) return CAMERA_BLOCKED_TEXT;
  if (UNAVAILABLE.has(name)) return CAMERA_UNAVAILABLE_TEXT;
  return CAMERA_FAILED_TEXT;
}

/** Runs `run` at the next frame; the returned function cancels that. */
export type FrameScheduler = (run: () => void) => () => void;

export interface DecodeLoopOptions {
  schedule: FrameScheduler;
  /** Reads the current frame: the code's text, or null when the frame holds none. */
  decodeFrame: () => Promise<string | null>;
  onCode: (code: string) => void;
  onError: (error: unknown) => void;
}

export interface DecodeLoop {
  stop: () => void;
}

/**
 * Decodes one frame per scheduled tick until a code is read, the reader fails, or `stop`.
 * A tick that comes while the last frame is still being read is skipped, so two decodes
 * never run at once; a blank text is no code and the loop goes on. After the first code,
 * an error or `stop`, nothing more is decoded or reported.
 */
export function startDecodeLoop({
  schedule,
  decodeFrame,
  onCode,
  onError,
}: DecodeLoopOptions): DecodeLoop {
  let stopped = false;
  let busy = false;
  let cancelTick: (() => void) | null = null;

  const stop = () => {
    stopped = true;
    cancelTick?.();
    cancelTick = null;
  };

  const tick = () => {
    cancelTick = null;
    if (stopped) return;
    if (!busy) {
      busy = true;
      decodeFrame().then(
        (code) => {
          busy = false;
          if (stopped) return;
          if (code !== null && code.trim() !== '') {
            stop();
            onCode(code);
          }
        },
        (error: unknown) => {
          busy = false;
          if (stopped) return;
          stop();
          onError(error);
        },
      );
    }
    cancelTick = schedule(tick);
  };

  cancelTick = schedule(tick);
  return { stop };
}
