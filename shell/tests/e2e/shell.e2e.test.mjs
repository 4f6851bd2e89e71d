// The real shell under Xvfb, driven through its page the way the console drives it.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  closeWindows,
  eventually,
  freePort,
  launchShell,
  startDisplay,
  startTrayHost,
  visibleWindows,
  windowPixel,
} from './shell_harness.mjs';

/** A loopback printer: resolves with every byte of the first connection once it closes. */
async function loopbackPrinter() {
  let resolveBytes;
  const received = new Promise((resolve) => (resolveBytes = resolve));
  const server = createServer((socket) => {
    const chunks = [];
    socket.on('data', (chunk) => chunks.push(chunk));
    socket.on('end', () => resolveBytes([...Buffer.concat(chunks)]));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { port: server.address().port, received, close: () => server.close() };
}

describe('shell with a tray host', () => {
  let display;
  let tray;
  let shell;

  before(async () => {
    display = await startDisplay();
    tray = await startTrayHost(display.display);
    shell = await launchShell({ display: display.display, backendUrl: 'http://127.0.0.1:8787/api/v1' });
  });

  after(async () => {
    await shell?.stop();
    await tray?.stop();
    await display?.stop();
  });

  test('the console runs from the packaged assets and detects the shell', async () => {
    const page = shell.session;
    assert.match(await page.evaluate('location.href'), /^kovrin:\/\/app\//);
    assert.equal(await page.evaluate('typeof window.kovrinShell.invoke'), 'function');
    assert.equal(await page.evaluate('window.kovrinConfig.apiBaseUrl'), 'http://127.0.0.1:8787/api/v1');
    await page.waitFor(`document.documentElement.dataset.shell === 'desktop'`);
    // No session on a fresh profile: after the start-up screen the console asks to sign in.
    await page.waitFor(`location.href === 'kovrin://app/login'`);
    await page.waitFor(`!!document.querySelector('input[type="email"]')`);
    assert.equal(await visibleWindows(display.display, shell.child.pid), 1);
  });

  test('told to draw pages without the GPU, the shell shows them with no OpenGL loaded', async () => {
    // The harness starts Chromium with --disable-gpu, as a till without a GPU runs.
    await shell.session.waitFor(`performance.getEntriesByName('first-contentful-paint').length > 0`);
    const drivers = readFileSync(`/proc/${shell.child.pid}/maps`, 'utf8')
      .split('\n')
      .filter((line) => /\/dri\/|libLLVM|libGLX_mesa/.test(line))
      .map((line) => line.slice(line.indexOf('/')));
    assert.deepEqual([...new Set(drivers)], []);
    // And the page reaches the screen: a colour it paints is what the window shows.
    await shell.session.evaluate(`(() => {
      const cover = document.createElement('div');
      cover.id = 'paint-check';
      cover.style.cssText = 'position:fixed;inset:0;z-index:2147483647;background:rgb(18,200,52)';
      document.body.append(cover);
    })()`);
    try {
      await eventually(
        async () => (await windowPixel(display.display, shell.child.pid, 200, 150)) === '12c834',
        20000,
        'the window to show the colour the page painted',
      );
    } finally {
      await shell.session.evaluate(`document.getElementById('paint-check').remove()`);
    }
  });

  test('a byte list printed through print_escpos reaches a loopback printer unchanged', async () => {
    const printer = await loopbackPrinter();
    try {
      const bytes = Array.from({ length: 4096 }, (_, i) => (i * 7) % 256);
      const answer = await shell.session.evaluate(
        `window.kovrinShell.invoke('print_escpos', { host: '127.0.0.1', port: ${printer.port}, bytes: ${JSON.stringify(bytes)} })`,
      );
      assert.equal(answer, null);
      assert.deepEqual(await printer.received, bytes);
    } finally {
      printer.close();
    }
  });

  test('bad arguments are rejected by the shell with a text naming the argument', async () => {
    const rejection = (call) =>
      shell.session.evaluate(`${call}.then(() => 'resolved', (error) => String(error))`);
    assert.equal(
      await rejection(`window.kovrinShell.invoke('print_escpos', { host: '127.0.0.1', port: 70000, bytes: [] })`),
      "print_escpos: argument 'port' must be an integer from 0 to 65535 (got 70000)",
    );
    assert.equal(
      await rejection(`window.kovrinShell.invoke('discover_printers', { scanLan: 'no' })`),
      `discover_printers: argument 'scanLan' must be a boolean (got "no")`,
    );
    assert.equal(await rejection(`window.kovrinShell.invoke('format_disk', {})`), "unknown command 'format_disk'");
  });

  test('discover_printers without the network scan answers with the three lists', async () => {
    const result = await shell.session.evaluate(`window.kovrinShell.invoke('discover_printers', { scanLan: false })`);
    assert.deepEqual(Object.keys(result), ['lan', 'system', 'serial']);
    assert.deepEqual(result.lan, []);
    assert.ok(Array.isArray(result.system) && Array.isArray(result.serial));
    for (const port of result.serial) assert.match(port.kind, /^(usb|bluetooth|other)$/);
  });

  test('notifications are granted and sending one does not disturb the page', async () => {
    assert.equal(await shell.session.evaluate('window.kovrinShell.notification.isPermissionGranted()'), true);
    assert.equal(await shell.session.evaluate('window.kovrinShell.notification.requestPermission()'), 'granted');
    await shell.session.evaluate(`window.kovrinShell.notification.send({ title: 'Sale synced', body: 'KES 1,250' })`);
  });

  test('closing the window hides it; the process and the page keep running', async () => {
    await shell.session.evaluate('window.__beforeClose = 42');
    assert.equal(await closeWindows(display.display, shell.child.pid), 1);
    await eventually(async () => (await visibleWindows(display.display, shell.child.pid)) === 0, 10000, 'window hidden');
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.ok(shell.alive(), 'the shell exited on close');
    // Same page, same state: nothing was reloaded.
    assert.equal(await shell.session.evaluate('window.__beforeClose'), 42);
  });
});

describe('start-up arguments', () => {
  let display;
  let tray;

  before(async () => {
    display = await startDisplay();
    tray = await startTrayHost(display.display);
  });

  after(async () => {
    await tray?.stop();
    await display?.stop();
  });

  const cases = [
    { args: ['--minimized'], visible: 0 },
    { args: ['--Minimized'], visible: 1 },
    { args: ['--minimized=yes'], visible: 1 },
  ];
  for (const { args, visible } of cases) {
    test(`${args.join(' ')} starts with ${visible} visible window`, async () => {
      const shell = await launchShell({ display: display.display, args });
      try {
        // The console loads either way; only the window differs.
        await shell.session.waitFor(`typeof window.kovrinShell === 'object'`);
        if (visible > 0) {
          await eventually(
            async () => (await visibleWindows(display.display, shell.child.pid)) === visible,
            20000,
            `${visible} visible window`,
          );
        } else {
          // Nothing to await for a window that must not appear: give it the time a
          // mapped window takes, then look.
          await new Promise((resolve) => setTimeout(resolve, 500));
        }
        assert.equal(await visibleWindows(display.display, shell.child.pid), visible);
      } finally {
        await shell.stop();
      }
    });
  }
});

describe('a development session handed over with --dev-session', () => {
  let display;
  let folder;
  let backendUrl;

  const stored = (shell) =>
    shell.session.evaluate(
      `JSON.stringify([localStorage.getItem('auth_token'), JSON.parse(localStorage.getItem('seller_data') ?? 'null')?._id ?? null])`,
    );
  const printer = (shell) =>
    shell.session.evaluate(`localStorage.getItem('pos_printer_config')`).then((text) => JSON.parse(text ?? 'null'));
  const reload = async (shell) => {
    await shell.session.evaluate('window.__beforeReload = true; location.reload()');
    await shell.session.waitFor(`window.__beforeReload === undefined && document.readyState === 'complete'`);
  };
  const sessionFile = (name, session) => {
    const file = join(folder, name);
    writeFileSync(file, JSON.stringify(session));
    return file;
  };

  before(async () => {
    display = await startDisplay();
    folder = mkdtempSync(join(tmpdir(), 'kovrin-dev-session-'));
    // Nothing listens there: the console keeps a stored session while its backend is away.
    backendUrl = `http://127.0.0.1:${await freePort()}/api/v1`;
  });

  after(async () => {
    await display?.stop();
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  test('is stored for a profile without a session, once, so that signing out sticks', async () => {
    const file = sessionFile('owner.json', {
      token: 'dev-token-1',
      seller: { _id: 'seller-1', first_name: 'Wanjiku' },
      printer: { host: '127.0.0.1', port: 9123 },
    });
    const shell = await launchShell({ display: display.display, backendUrl, args: ['--dev-session', file] });
    try {
      assert.equal(await stored(shell), JSON.stringify(['dev-token-1', 'seller-1']));
      // The development printer becomes the till's printer, printing every sale.
      assert.deepEqual(
        await printer(shell).then(({ enabled, transport, host, port, autoPrintOnSale }) => ({
          enabled,
          transport,
          host,
          port,
          autoPrintOnSale,
        })),
        { enabled: true, transport: 'lan', host: '127.0.0.1', port: 9123, autoPrintOnSale: true },
      );
      assert.doesNotMatch(shell.log(), /dev-token-1/, 'the token is not logged');
      await shell.session.evaluate(`localStorage.removeItem('auth_token')`);
      await reload(shell);
      assert.equal(JSON.parse(await stored(shell))[0], null);
    } finally {
      await shell.stop();
    }
  });

  test('leaves a session and a printer the console holds already', async () => {
    const file = sessionFile('other.json', {
      token: 'dev-token-2',
      seller: { _id: 'seller-3' },
      printer: { host: '127.0.0.1', port: 9124 },
    });
    const shell = await launchShell({ display: display.display, backendUrl, args: ['--dev-session', file] });
    try {
      // As a new window would find it: a session and a printer of its own, nothing offered yet.
      await shell.session.evaluate(
        `localStorage.setItem('auth_token', 'kept-token'); localStorage.setItem('seller_data', '{"_id":"seller-2"}'); localStorage.setItem('pos_printer_config', '{"host":"10.0.0.7"}'); sessionStorage.clear()`,
      );
      await reload(shell);
      assert.equal(await stored(shell), JSON.stringify(['kept-token', 'seller-2']));
      assert.deepEqual(await printer(shell), { host: '10.0.0.7' });
    } finally {
      await shell.stop();
    }
  });

  test('a file without a usable session is named in the log and changes nothing', async () => {
    const file = sessionFile('broken.json', { token: '', seller: { _id: 'seller-4' } });
    const shell = await launchShell({ display: display.display, backendUrl, args: ['--dev-session', file] });
    try {
      assert.equal(await stored(shell), JSON.stringify([null, null]));
      assert.match(shell.log(), /--dev-session .*broken\.json ignored: "token" must be a non-empty text/);
    } finally {
      await shell.stop();
    }
  });
});

describe('shell on a desktop without a tray host', () => {
  let display;
  let shell;

  before(async () => {
    display = await startDisplay();
    shell = await launchShell({ display: display.display });
  });

  after(async () => {
    await shell?.stop();
    await display?.stop();
  });

  test('closing the window leaves the process running instead of stranding the seller', async () => {
    assert.equal(await visibleWindows(display.display, shell.child.pid), 1);
    assert.equal(await closeWindows(display.display, shell.child.pid), 1);
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.ok(shell.alive(), 'the shell exited on close');
    assert.equal(await shell.session.evaluate('1 + 1'), 2);
    assert.match(shell.log(), /no system tray/);
  });
});
