import { describe, expect, it } from 'vitest';
import {
  businessPinState,
  completedSaleNote,
  NOTE_MPESA_CONFIRMED,
  NOTE_SAVED_OFFLINE,
  NOTE_SYNCING,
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
});
