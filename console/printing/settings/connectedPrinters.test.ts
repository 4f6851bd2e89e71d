import { describe, expect, it } from 'vitest';
import type { BrowserPrinter } from '../browserPrinters';
import {
  browserPrinterSelection,
  connectedSummary,
  printerToActivate,
  sameBrowserPrinter,
  withAddedPrinter,
} from './connectedPrinters';

const printer = (kind: BrowserPrinter['kind'], name: string): BrowserPrinter => ({
  kind,
  name,
  write: () => Promise.resolve(),
});

const usbPrinter = printer('usb', 'XP-58');
const serialPrinter = printer('serial', 'Serial 1a86:7523');

describe('choosing a browser printer', () => {
  it.each([
    [usbPrinter, { enabled: true, transport: 'usb', printerName: 'XP-58' }],
    [serialPrinter, { enabled: true, transport: 'bluetooth', comPort: 'Serial 1a86:7523' }],
  ])('stores %o under its route', (chosen, fields) => {
    expect(browserPrinterSelection(chosen)).toEqual(fields);
  });

  it('activates the first listed printer on entry, and only when none is active', () => {
    expect(printerToActivate([usbPrinter, serialPrinter], null)).toBe(usbPrinter);
    expect(printerToActivate([usbPrinter, serialPrinter], serialPrinter)).toBeNull();
    expect(printerToActivate([], null)).toBeNull();
  });

  it('recognises a listed device again by kind and name, not by object', () => {
    const listedAgain = printer('usb', 'XP-58');
    expect(sameBrowserPrinter(usbPrinter, listedAgain)).toBe(true);
    expect(sameBrowserPrinter(usbPrinter, printer('serial', 'XP-58'))).toBe(false);
    expect(sameBrowserPrinter(null, listedAgain)).toBe(false);
    expect(withAddedPrinter([listedAgain], usbPrinter)).toEqual([listedAgain]);
    expect(withAddedPrinter([listedAgain], serialPrinter)).toEqual([listedAgain, serialPrinter]);
  });
});

describe('connectedSummary', () => {
  it.each<[number, boolean, string]>([
    [0, false, 'Checking for printers...'],
    [0, true, 'No printers connected yet'],
    [1, true, '1 printer available'],
    [2, true, '2 printers available'],
  ])('%d printers, listed %s: %s', (count, listed, text) => {
    expect(connectedSummary(count, listed)).toBe(text);
  });
});
