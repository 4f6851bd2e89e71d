/**
 * The payment sheet's rules that are not arithmetic: which tender opens preselected,
 * the business-sale PIN and promoter code as typed, when the sheet may be dismissed by a
 * tap outside, and which note the completed sale shows.
 */
import { checkKraPin } from '../../../customers/customerRecord';
import type { Row } from '../../../core/tables/rows';
import type { EtimsSyncStatus } from '../../orderRecord';
import type { SaleResult, Tender } from './saleResult';

/** Local storage key of the last tender used at this till. */
export const LAST_METHOD_KEY = 'pos.last_method';

const TENDERS: readonly Tender[] = ['cash', 'mpesa', 'card'];

export function parseTender(text: string | null): Tender | null {
  return TENDERS.find((tender) => tender === text) ?? null;
}

/** The tender the sheet opens with: the last one used, except cash at a kiosk (it has none). */
export function preselectedTender(stored: string | null, kiosk: boolean): Tender | null {
  const tender = parseTender(stored);
  return kiosk && tender === 'cash' ? null : tender;
}

export const KRA_PIN_MAX = 11;
export const PROMOTER_CODE_MAX = 16;

export function typedBusinessPin(text: string): string {
  return text.toUpperCase().slice(0, KRA_PIN_MAX);
}

export function typedPromoterCode(text: string): string {
  return text.toUpperCase().slice(0, PROMOTER_CODE_MAX);
}

export interface BusinessPinState {
  /** Upper case and trimmed; null when the box is off or the field empty. */
  pin: string | null;
  /** The sale may go ahead as far as the PIN is concerned. */
  ok: boolean;
  /** "P or A + 9 digits + a letter" shows under the field. */
  showHint: boolean;
}

/**
 * The business box: off, or on with a PIN that must be valid before the sale goes ahead
 * (an empty field blocks too, but shows no hint until something is typed).
 */
export function businessPinState(on: boolean, text: string): BusinessPinState {
  if (!on) return { pin: null, ok: true, showHint: false };
  const checked = checkKraPin(text);
  if ('error' in checked) return { pin: null, ok: false, showHint: true };
  if (checked.pin === '') return { pin: null, ok: false, showHint: false };
  return { pin: checked.pin, ok: true, showHint: false };
}

export interface DismissState {
  resultShown: boolean;
  /** A prompt waiting or failed, or a card payment pending. */
  paneLocked: boolean;
  cashText: string;
  pinText: string;
}

/** A tap outside closes the sheet only when closing it loses nothing. */
export function outsideTapCloses(state: DismissState): boolean {
  return !state.resultShown && !state.paneLocked && state.cashText === '' && state.pinText === '';
}

export const NOTE_MPESA_CONFIRMED =
  'Paid via M-Pesa - KRA eTIMS receipt is generated automatically.';
export const NOTE_SAVED_OFFLINE =
  "Saved on this device - it will sync and get its KRA eTIMS receipt when you're back online.";
export const NOTE_SYNCING = 'Syncing now - KRA eTIMS receipt is generated automatically.';

export const NOTE_SYNCED = 'Synced - KRA eTIMS receipt is generated automatically.';
export const NOTE_ETIMS_RETRYING = 'The KRA eTIMS receipt failed and is retried automatically.';
export const NOTE_ETIMS_STOPPED =
  'The KRA eTIMS receipt failed and retries have stopped. Open the order to retry it.';
export const NOTE_ETIMS_SKIPPED = 'No KRA eTIMS receipt was made for this sale.';

/** Where the sale stands on the backend, as its row in the `orders` table says. */
export interface SaleRecordState {
  /** The backend has recorded it: the row has the backend's number, not the device's. */
  recorded: boolean;
  etims: EtimsSyncStatus | null;
  /** The eTIMS CU number once the sale is fiscalised; empty before. */
  cuNumber: string;
}

const ETIMS_STATES: readonly EtimsSyncStatus[] = [
  'pending',
  'synced',
  'failed',
  'failed_permanent',
  'skipped',
];

function rowText(row: Row, field: string): string {
  const value = row[field];
  return typeof value === 'string' ? value : '';
}

export function saleRecordState(row: Row | null): SaleRecordState {
  if (row === null) return { recorded: false, etims: null, cuNumber: '' };
  const number = rowText(row, 'order_number');
  const status = rowText(row, 'etims_sync_status');
  return {
    recorded: number !== '' && !number.startsWith('OFF-'),
    etims: ETIMS_STATES.find((state) => state === status) ?? null,
    cuNumber: rowText(row, 'etims_cu_number'),
  };
}

/**
 * The note under the completed sale. It follows the sale's row: once the backend has
 * recorded the sale the note says where its KRA eTIMS receipt stands, not that it syncs.
 */
export function completedSaleNote(
  result: Pick<SaleResult, 'mpesaConfirmed'>,
  offline: boolean,
  state: SaleRecordState = saleRecordState(null),
): string {
  if (state.etims === 'synced' && state.cuNumber !== '') return `KRA eTIMS CU ${state.cuNumber}`;
  if (state.etims === 'failed') return NOTE_ETIMS_RETRYING;
  if (state.etims === 'failed_permanent') return NOTE_ETIMS_STOPPED;
  if (state.etims === 'skipped') return NOTE_ETIMS_SKIPPED;
  if (result.mpesaConfirmed) return NOTE_MPESA_CONFIRMED;
  if (state.recorded) return NOTE_SYNCED;
  return offline ? NOTE_SAVED_OFFLINE : NOTE_SYNCING;
}
