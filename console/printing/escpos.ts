/**
 * The small ESC/POS command subset the till sends, and a byte assembler that collects
 * pieces and copies them once into an array of the exact length.
 */

export const ESC = 27;
export const GS = 29;
export const LF = 10;

export const INITIALISE = [ESC, 64] as const;
export const ALIGN_LEFT = [ESC, 97, 0] as const;
export const ALIGN_CENTRE = [ESC, 97, 1] as const;
export const BOLD_ON = [ESC, 69, 1] as const;
export const BOLD_OFF = [ESC, 69, 0] as const;
/** Double width and double height. */
export const SIZE_DOUBLE = [GS, 33, 17] as const;
export const SIZE_NORMAL = [GS, 33, 0] as const;
/** Feed 3 units, then a partial cut. */
export const CUT = [GS, 86, 66, 3] as const;
/** Pulse on connector pin 2: 25 × 2 ms on, 255 × 2 ms off. */
export const DRAWER_KICK = [ESC, 112, 0, 25, 255] as const;

const QR_MODEL_2 = [GS, 40, 107, 4, 0, 49, 65, 50, 0] as const;
const QR_ERROR_LEVEL_M = [GS, 40, 107, 3, 0, 49, 69, 49] as const;
const QR_PRINT = [GS, 40, 107, 3, 0, 49, 81, 48] as const;

/** The largest payload one QR store command can announce (pL + 256 × pH − 3). */
export const QR_MAX_DATA_BYTES = 0xffff - 3;

export type ByteSource = ArrayLike<number>;

/**
 * UTF-8 bytes of the text, or one byte per UTF-16 code unit (its low 8 bits) where the
 * runtime has no UTF-8 encoder.
 */
export function textBytes(text: string): Uint8Array {
  const printable = printableText(text);
  if (typeof TextEncoder !== 'function') return lowByteText(printable);
  // One encoder for every line: making one per line was most of a long receipt's cost.
  utf8Encoder ??= new TextEncoder();
  return utf8Encoder.encode(printable);
}

// C0 and C1 control characters and DEL, to a printer commands; all but the line feed,
// which only ends a line (the layout breaks a too-long pair with one).
// eslint-disable-next-line no-control-regex -- matching control characters is the point.
const CONTROL_CHARACTERS = /[\u0000-\u0009\u000b-\u001f\u007f-\u009f]/g;

/**
 * The text with every control character but the line feed turned into a space. Receipt
 * texts come from stored data (titles, notes, names); an ESC or GS in one would be read as
 * a command, so only the encoder's own commands may reach the printer as such.
 */
export function printableText(text: string): string {
  return text.replace(CONTROL_CHARACTERS, ' ');
}

let utf8Encoder: TextEncoder | undefined;

/**
 * One byte per UTF-16 code unit: Latin-1 as it is, anything beyond it as "?" (its low 8
 * bits could be a control byte: "ě" is U+011B, and 0x1B is ESC).
 */
export function lowByteText(text: string): Uint8Array {
  const bytes = new Uint8Array(text.length);
  for (let index = 0; index < text.length; index += 1) {
    const unit = text.charCodeAt(index);
    bytes[index] = unit <= 0xff ? unit : 0x3f;
  }
  return bytes;
}

/**
 * The QR block: model 2, module size, error correction M, the stored data and the print
 * command, in that order.
 */
export function qrBlock(data: Uint8Array, moduleSize: number): Uint8Array[] {
  if (data.length > QR_MAX_DATA_BYTES) {
    throw new RangeError(
      `QR data of ${data.length} bytes is longer than the ${QR_MAX_DATA_BYTES} a printer accepts`,
    );
  }
  const announced = data.length + 3;
  return [
    Uint8Array.from(QR_MODEL_2),
    Uint8Array.from([GS, 40, 107, 3, 0, 49, 67, moduleSize]),
    Uint8Array.from(QR_ERROR_LEVEL_M),
    Uint8Array.from([GS, 40, 107, announced & 0xff, announced >> 8, 49, 80, 48]),
    data,
    Uint8Array.from(QR_PRINT),
  ];
}

/** Collects byte pieces and joins them once at the end. */
export class ByteAssembler {
  private readonly pieces: ByteSource[] = [];
  private length = 0;

  /** Appends each piece in order. */
  push(...pieces: ByteSource[]): this {
    for (const piece of pieces) {
      this.pieces.push(piece);
      this.length += piece.length;
    }
    return this;
  }

  /** Appends the text encoded by `encode` (UTF-8 unless told otherwise). */
  text(value: string, encode: (text: string) => Uint8Array = textBytes): this {
    return this.push(encode(value));
  }

  /** Appends the text followed by one line feed. */
  line(value: string, encode: (text: string) => Uint8Array = textBytes): this {
    return this.text(value, encode).push([LF]);
  }

  toBytes(): Uint8Array {
    const bytes = new Uint8Array(this.length);
    let offset = 0;
    for (const piece of this.pieces) {
      bytes.set(piece, offset);
      offset += piece.length;
    }
    return bytes;
  }
}
