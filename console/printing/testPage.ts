/**
 * The printer test page: a short bold heading and the time it was printed. Its texts go
 * out one byte per character, so it prints the same on printers set to any code page.
 */
import { now as clockNow } from '../core/platform/clock';
import {
  ALIGN_CENTRE,
  BOLD_OFF,
  BOLD_ON,
  ByteAssembler,
  CUT,
  INITIALISE,
  lowByteText,
  SIZE_DOUBLE,
  SIZE_NORMAL,
} from './escpos';
import { defaultDateTime } from './receiptText';

export function buildTestPage(now: () => Date = () => new Date(clockNow())): Uint8Array {
  return new ByteAssembler()
    .push(INITIALISE, ALIGN_CENTRE, SIZE_DOUBLE, BOLD_ON)
    .line('Kovrin POS test', lowByteText)
    .push(BOLD_OFF, SIZE_NORMAL)
    .text(`Printer OK - ${defaultDateTime(now())}\n\n\n`, lowByteText)
    .push(CUT)
    .toBytes();
}
