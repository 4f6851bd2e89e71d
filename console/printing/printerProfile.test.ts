import { beforeEach, describe, expect, it, vi } from 'vitest';
import { readLocal, writeLocal } from '../core/platform/localStore';
import { MemoryStorage } from '../core/testing/memoryStores';
import { DEFAULT_PRINTER_CONFIG, parsePrinterProfile, type PrinterProfile } from './printerProfile';
import { createPrinterStore } from './printerStore';

const KEY = 'pos_printer_config';

describe('DEFAULT_PRINTER_CONFIG', () => {
  it('is a fresh till: silent printing off, network on 9100, 80 mm, drawer on cash only', () => {
    expect(DEFAULT_PRINTER_CONFIG).toEqual({
      enabled: false,
      transport: 'lan',
      host: '',
      port: 9100,
      printerName: '',
      comPort: '',
      btAddress: '',
      btName: '',
      paperWidth: 80,
      openDrawerOnCash: true,
      autoPrintOnSale: false,
      printMerchantCopy: false,
    });
  });
});

describe('parsePrinterProfile', () => {
  it.each([
    ['nothing stored', null, 0],
    ['damaged JSON', '{"enabled":true,', 1],
    ['a list', '[1,2]', 1],
    ['a bare text', '"lan"', 1],
    ['JSON null', 'null', 1],
  ])('gives the defaults for %s', (_label, text, problemCount) => {
    const { profile, problems } = parsePrinterProfile(text);
    expect(profile).toEqual(DEFAULT_PRINTER_CONFIG);
    expect(problems).toHaveLength(problemCount);
  });

  it('overlays the stored fields on the defaults', () => {
    const { profile, problems } = parsePrinterProfile(
      '{"enabled":true,"transport":"usb","printerName":"XP-80C","paperWidth":58}',
    );
    expect(profile).toEqual({
      ...DEFAULT_PRINTER_CONFIG,
      enabled: true,
      transport: 'usb',
      printerName: 'XP-80C',
      paperWidth: 58,
    });
    expect(problems).toEqual([]);
  });

  it('keeps the default for a field of the wrong kind and names the field and value', () => {
    const { profile, problems } = parsePrinterProfile(
      JSON.stringify({
        enabled: 'yes',
        transport: 'wifi',
        host: '192.168.1.87',
        port: '9100',
        paperWidth: 76,
      }),
    );
    expect(profile).toEqual({ ...DEFAULT_PRINTER_CONFIG, host: '192.168.1.87' });
    expect(problems).toEqual([
      'printer setting enabled has an unusable value "yes"',
      'printer setting transport has an unusable value "wifi"',
      'printer setting port has an unusable value "9100"',
      'printer setting paperWidth has an unusable value 76',
    ]);
  });

  it('keeps a port above 65535 as typed, and fields it does not know', () => {
    const { profile } = parsePrinterProfile('{"port":70000,"labelPrinter":{"dpi":203}}');
    expect(profile.port).toBe(70000);
    expect(profile).toHaveProperty('labelPrinter', { dpi: 203 });
  });
});

describe('usePrinterStore', () => {
  let storage: MemoryStorage;
  const stored = () => JSON.parse(storage.getItem(KEY) ?? 'null') as PrinterProfile | null;
  const newStore = () => createPrinterStore({ read: readLocal, write: writeLocal });

  beforeEach(() => {
    storage = new MemoryStorage();
    vi.stubGlobal('localStorage', storage);
  });

  it('hydrates from the stored key and marks itself hydrated even when nothing is there', () => {
    const empty = newStore();
    empty.getState().hydrate();
    expect(empty.getState()).toMatchObject({ hydrated: true, profile: DEFAULT_PRINTER_CONFIG });

    storage.setItem(KEY, '{"enabled":true,"host":"10.0.0.7"}');
    const filled = newStore();
    expect(filled.getState().hydrated).toBe(false);
    filled.getState().hydrate();
    expect(filled.getState().profile).toMatchObject({
      enabled: true,
      host: '10.0.0.7',
      port: 9100,
    });
  });

  it('leaves a damaged stored profile in place until the seller changes something', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    storage.setItem(KEY, '{"enabled":tru');
    const store = newStore();
    store.getState().hydrate();
    expect(store.getState()).toMatchObject({ hydrated: true, profile: DEFAULT_PRINTER_CONFIG });
    expect(storage.getItem(KEY)).toBe('{"enabled":tru');
    expect(warn).toHaveBeenCalledWith(expect.stringContaining('{"enabled":tru'));
  });

  it('an update before hydration keeps the other stored fields', () => {
    storage.setItem(KEY, '{"enabled":true,"host":"10.0.0.7","paperWidth":58}');
    const store = newStore();
    store.getState().update({ autoPrintOnSale: true });
    expect(stored()).toEqual({
      ...DEFAULT_PRINTER_CONFIG,
      enabled: true,
      host: '10.0.0.7',
      paperWidth: 58,
      autoPrintOnSale: true,
    });
    expect(store.getState().profile).toEqual(stored());
  });

  it('writes the whole profile on every update, carrying fields it does not know', () => {
    storage.setItem(KEY, '{"labelPrinter":{"dpi":203}}');
    const store = newStore();
    store.getState().hydrate();
    store.getState().update({ transport: 'bluetooth', comPort: 'COM5', host: undefined });
    expect(stored()).toEqual({
      ...DEFAULT_PRINTER_CONFIG,
      transport: 'bluetooth',
      comPort: 'COM5',
      labelPrinter: { dpi: 203 },
    });
  });

  it('reset stores and publishes the defaults', () => {
    storage.setItem(KEY, '{"enabled":true,"host":"10.0.0.7"}');
    const store = newStore();
    store.getState().hydrate();
    store.getState().reset();
    expect(stored()).toEqual(DEFAULT_PRINTER_CONFIG);
    expect(store.getState().profile).toEqual(DEFAULT_PRINTER_CONFIG);
  });

  it('still publishes a change that storage refuses, and says so in the log', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    vi.spyOn(storage, 'setItem').mockImplementation(() => {
      throw new Error('QuotaExceededError');
    });
    const store = newStore();
    store.getState().update({ enabled: true, host: '10.0.0.7' });
    expect(store.getState().profile).toMatchObject({ enabled: true, host: '10.0.0.7' });
    expect(warn).toHaveBeenCalledWith('[printing] Could not store the printer profile');
  });
});
