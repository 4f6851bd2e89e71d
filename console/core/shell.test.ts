import { describe, expect, it, vi } from 'vitest';
import {
  getShell,
  invokeShell,
  isDesktopShell,
  ShellUnavailableError,
  type KovrinShell,
  type ShellCommand,
  type ShellCommandArgs,
} from './shell';

function fakeShell(invoke: KovrinShell['invoke']): KovrinShell {
  return {
    invoke,
    notification: {
      isPermissionGranted: () => Promise.resolve(true),
      requestPermission: () => Promise.resolve('granted'),
      send: () => undefined,
    },
  };
}

describe('shell detection', () => {
  it('finds no shell when there is no window at all', () => {
    expect(isDesktopShell()).toBe(false);
    expect(getShell()).toBeNull();
  });

  it('finds no shell in a browser window without the bridge', () => {
    vi.stubGlobal('window', {});
    expect(isDesktopShell()).toBe(false);
    expect(getShell()).toBeNull();
  });

  it('returns the injected bridge itself', () => {
    const shell = fakeShell(() => Promise.resolve(null));
    vi.stubGlobal('window', { kovrinShell: shell });
    expect(isDesktopShell()).toBe(true);
    expect(getShell()).toBe(shell);
  });

  it.each([
    ['null', null],
    ['a string', 'desktop'],
    ['a number', 1],
    ['true', true],
    ['an empty object', {}],
    ['an object whose invoke is not a function', { invoke: 'discover_printers' }],
    ['a bare function', () => Promise.resolve(null)],
  ])('does not take %s for the shell', (_label, value) => {
    vi.stubGlobal('window', { kovrinShell: value });
    expect(isDesktopShell()).toBe(false);
    expect(getShell()).toBeNull();
  });
});

describe('invokeShell', () => {
  const calls: { [C in ShellCommand]: [C, ShellCommandArgs[C]] }[ShellCommand][] = [
    ['discover_printers', { scanLan: true }],
    ['print_escpos_spooler', { printerName: 'Counter 1', bytes: [27, 64, 10] }],
    ['print_escpos', { host: '127.0.0.1', port: 9100, bytes: [27, 64] }],
    ['print_escpos_serial', { portName: '/dev/ttyUSB0', baud: null, bytes: [29, 86, 0] }],
  ];

  it.each(calls)(
    'passes %s and its arguments to the shell and returns its answer',
    async (command, args) => {
      const answer = { ok: true, command };
      const invoke = vi.fn(() => Promise.resolve(answer));
      const shell = fakeShell(invoke);
      vi.stubGlobal('window', { kovrinShell: shell });

      await expect(invokeShell(command, args)).resolves.toBe(answer);
      expect(invoke).toHaveBeenCalledTimes(1);
      expect(invoke).toHaveBeenCalledWith(command, args);
      // The bridge is a host object; calling invoke detached from it would lose `this`.
      expect(invoke.mock.contexts[0]).toBe(shell);
    },
  );

  it('rejects with ShellUnavailableError outside the shell', async () => {
    vi.stubGlobal('window', {});
    await expect(invokeShell('discover_printers', { scanLan: false })).rejects.toBeInstanceOf(
      ShellUnavailableError,
    );
  });

  it.each([
    ['rejects', () => Promise.reject(new Error('printer offline'))],
    [
      'throws',
      () => {
        throw new Error('printer offline');
      },
    ],
  ])('turns a shell that %s into a rejected promise', async (_label, invoke) => {
    vi.stubGlobal('window', { kovrinShell: fakeShell(invoke) });
    await expect(
      invokeShell('print_escpos', { host: '127.0.0.1', port: 9100, bytes: [] }),
    ).rejects.toThrow('printer offline');
  });
});
