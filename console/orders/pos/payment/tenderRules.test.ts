import { describe, expect, it } from 'vitest';
import {
  businessPinState,
  completedSaleNote,
  NOTE_MPESA_CONFIRMED,
  NOTE_SAVED_OFFLINE,
  NOTE_SYNCING,
  NOTE_SYNCED,
  NOTE_ETIMS_RETRYING,
  NOTE_ETIMS_STOPPED,
  NOTE_ETIMS_SKIPPED,
  saleRecordState,
  outsideTapCloses,
  preselectedTender,
  typedBusinessPin,
  typedPromoterCode,
} from './tenderRules';

describe('the preselected tender', () => {
  it.each([
    ['cash', false, 'cash'],
    ['cash', true, null],
    ['mpesa', true, 'mpesa'],
    ['card', false, 'card'],
    ['cheque', false, null],
    [null, false, null],
  ])('stored %j, kiosk %s: %j', (stored, kiosk, tender) => {
    expect(preselectedTender(stored, kiosk)).toBe(tender);
  });
});

describe('the business sale PIN', () => {
  it.each([
    // box on, typed, what the till sends, may go ahead, hint shown
    [true, 'P051234567X', 'P051234567X', true, false],
    [true, 'A123456789Z', 'A123456789Z', true, false],
    [true, 'P05123456X', null, false, true],
    [true, 'X051234567X', null, false, true],
    [true, 'P0512345678', null, false, true],
    [true, '', null, false, false],
    [false, 'P05', null, true, false],
  ])('on %s with %j', (on, typed, pin, ok, showHint) => {
    expect(businessPinState(on, typed)).toEqual({ pin, ok, showHint });
  });

  it('upper-cases a PIN typed in lower case and accepts it', () => {
    const typed = typedBusinessPin('p051234567x');
    expect(typed).toBe('P051234567X');
    expect(businessPinState(true, typed).ok).toBe(true);
  });

  it('keeps PINs to 11 characters and promoter codes to 16, upper case', () => {
    expect(typedBusinessPin('p051234567xyz')).toBe('P051234567X');
    expect(typedPromoterCode('agent-mary-0001-extra')).toBe('AGENT-MARY-0001-');
  });
});

describe('tapping outside the sheet', () => {
  const idle = { resultShown: false, paneLocked: false, cashText: '', pinText: '' };
  it.each([
    [{}, true],
    [{ resultShown: true }, false],
    [{ paneLocked: true }, false],
    [{ cashText: '5' }, false],
    [{ pinText: 'P' }, false],
  ])('with %j closes: %s', (change, closes) => {
    expect(outsideTapCloses({ ...idle, ...change })).toBe(closes);
  });
});

describe('the completed sale note', () => {
  it.each([
    [true, false, NOTE_MPESA_CONFIRMED],
    [true, true, NOTE_MPESA_CONFIRMED],
    [false, true, NOTE_SAVED_OFFLINE],
    [false, false, NOTE_SYNCING],
  ])('confirmed by M-Pesa %s, offline %s', (mpesaConfirmed, offline, note) => {
    expect(completedSaleNote({ mpesaConfirmed }, offline)).toBe(note);
  });

  // The row as the local table holds it: queued under the device's number, then the
  // backend's copy with its number, then fiscalised.
  it.each([
    [
      'still queued',
      { order_number: 'OFF-0MXORV', etims_sync_status: 'pending' },
      NOTE_SAVED_OFFLINE,
    ],
    [
      'recorded by the backend',
      { order_number: '1004', etims_sync_status: 'pending' },
      NOTE_SYNCED,
    ],
    [
      'fiscalised',
      { order_number: '1004', etims_sync_status: 'synced', etims_cu_number: 'KRACU0100004567' },
      'KRA eTIMS CU KRACU0100004567',
    ],
    [
      'fiscalised without a CU number yet',
      { order_number: '1004', etims_sync_status: 'synced' },
      NOTE_SYNCED,
    ],
    [
      'refused, retrying',
      { order_number: '1004', etims_sync_status: 'failed' },
      NOTE_ETIMS_RETRYING,
    ],
    [
      'refused for good',
      { order_number: '1004', etims_sync_status: 'failed_permanent' },
      NOTE_ETIMS_STOPPED,
    ],
    ['skipped', { order_number: '1004', etims_sync_status: 'skipped' }, NOTE_ETIMS_SKIPPED],
  ])('follows the row once it is %s', (_case, row, note) => {
    expect(completedSaleNote({ mpesaConfirmed: false }, true, saleRecordState(row))).toBe(note);
  });

  it('keeps the M-Pesa note until the receipt is fiscalised', () => {
    const recorded = saleRecordState({ order_number: '1004', etims_sync_status: 'pending' });
    expect(completedSaleNote({ mpesaConfirmed: true }, false, recorded)).toBe(NOTE_MPESA_CONFIRMED);
  });
});
