import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import { createPrintHost, type HostKind } from '../printHost';
import { DEFAULT_PRINTER_CONFIG, type PrinterProfile } from '../printerProfile';
import { PrinterSettingsView } from './PrinterSettingsView';

// The screen's first render, as the server renderer gives it: enough to see which parts
// each kind of host gets and which controls it leaves usable. Pressing and typing are
// for a browser test once the screen is mounted in the console.
function renderScreen(kind: HostKind, fields: Partial<PrinterProfile> | null = {}) {
  const profile = fields === null ? null : { ...DEFAULT_PRINTER_CONFIG, ...fields };
  return renderToStaticMarkup(
    <PrinterSettingsView host={createPrintHost(kind)} profile={profile} update={() => undefined} />,
  );
}

const decode = (html: string) =>
  html
    .replace(/<[^>]*>/g, ' ')
    .replace(/&quot;/g, '"')
    .replace(/&#x27;/g, "'")
    .replace(/&lt;/g, '<')
    .replace(/&gt;/g, '>')
    .replace(/&amp;/g, '&')
    .replace(/\s+/g, ' ');

/** The opening tag of the control a label names (switches, fields). */
function labelledControl(html: string, label: string): string {
  const forId = new RegExp(`<label[^>]*for="([^"]+)"[^>]*>${label}</label>`).exec(html)?.[1];
  if (forId === undefined) throw new Error(`no label "${label}" in the screen`);
  const tag = new RegExp(`<[a-z]+[^>]* id="${forId}"[^>]*>`).exec(html)?.[0];
  if (tag === undefined) throw new Error(`no control for the label "${label}"`);
  return tag;
}

/** The opening tag of the button whose text includes `text`. */
function buttonWith(html: string, text: string): string {
  const tag = new RegExp(`(<button[^>]*>)(?:(?!</button>).)*${text}`).exec(html)?.[1];
  if (tag === undefined) throw new Error(`no button "${text}" in the screen`);
  return tag;
}

const isDisabled = (tag: string) => tag.includes(' disabled=""');

describe('PrinterSettingsView', () => {
  it('shows a spinner until the stored profile is read', () => {
    const html = renderScreen('desktop-shell', null);
    expect(html).toContain('role="status"');
    expect(html).not.toContain('Find my printer');
  });

  it.each<[HostKind, { note: boolean; scan: boolean; silent: boolean; test: boolean }]>([
    ['desktop-shell', { note: false, scan: true, silent: true, test: true }],
    ['plain-browser', { note: true, scan: false, silent: false, test: false }],
  ])('on a %s host', (kind, usable) => {
    const html = renderScreen(kind);
    const text = decode(html);
    expect(text.includes('Silent printing requires Chrome or Edge on the web')).toBe(usable.note);
    expect(text).toContain('Find my printer');
    expect(text).not.toContain('Connected printers');
    expect(isDisabled(buttonWith(html, 'Detect printers'))).toBe(!usable.scan);
    expect(isDisabled(labelledControl(html, 'Silent printing'))).toBe(!usable.silent);
    expect(isDisabled(buttonWith(html, 'Print test page'))).toBe(!usable.test);
    // Only a browser printer host cannot kick the drawer.
    expect(isDisabled(labelledControl(html, 'Open cash drawer on cash sales'))).toBe(false);
    expect(text).not.toContain('Not supported in the browser');
  });

  it('on a browser printer host lists granted printers instead of scanning, without drawer kick', () => {
    const html = renderScreen('browser-printer-host', { openDrawerOnCash: true });
    const text = decode(html);
    expect(text).not.toContain('Find my printer');
    expect(text).toContain('Connected printers Checking for printers...');
    expect(text).toContain('Looking for printers...');
    expect(text).toContain(
      "Install your printer's driver first. Chrome can only print to printers that Windows already knows about. Download the driver from your printer manufacturer (Xprinter, Epson, Rongta, Star, Bixolon, etc.) and install it, then reload this page. Receipts will print through the browser dialog to that installed printer.",
    );
    expect(text).toContain(
      'Cash drawer kick does not work on the web. The browser print dialog cannot send the raw drawer-open command (ESC p) to the printer. To use the automatic cash-drawer kick, install the Kovrin desktop app, or use the Android app on a phone or tablet connected to the printer.',
    );
    expect(isDisabled(labelledControl(html, 'Open cash drawer on cash sales'))).toBe(true);
    expect(text).toContain(
      "Kicks the drawer via the printer's RJ11 port when a cash receipt prints. Not supported in the browser — use the Kovrin desktop or Android app for automatic drawer kick.",
    );
  });

  it.each<[string, Partial<PrinterProfile>, string, boolean]>([
    ['a fresh till', {}, 'No printer selected yet.', false],
    [
      'a network printer switched on',
      { enabled: true, host: '192.168.1.87' },
      'Network - 192.168.1.87',
      true,
    ],
    [
      'a USB printer switched off',
      { transport: 'usb', printerName: 'XP-80C' },
      'USB - XP-80C',
      false,
    ],
  ])(
    'for %s names the printer and gates the sale options on silent printing',
    (_label, stored, line, enabled) => {
      const html = renderScreen('desktop-shell', stored);
      expect(decode(html)).toContain(`Silent printing ${line}`);
      expect(labelledControl(html, 'Silent printing')).toContain(`aria-checked="${enabled}"`);
      for (const label of ['Auto-print receipt after every sale', 'Print a merchant copy']) {
        expect(isDisabled(labelledControl(html, label))).toBe(!enabled);
      }
    },
  );
});
