// Shell figures, each measured in this one run:
// - a 4 KiB receipt from the page's bridge call to the last byte at a loopback printer,
//   against a bare DevTools round trip (the part of the figure that is the harness);
// - cold start: process start to the console's first contentful paint;
// - a page's paint to the window on the screen: the page turns a colour, the display is
//   read until the window shows it (the window's own drawing, software or OpenGL), against
//   reading a pixel that is already there (the part of the figure that is the harness);
// - resident memory of the shell and its web processes when idle.
import { readFileSync, readdirSync } from 'node:fs';
import { createServer } from 'node:net';
import { launchShell, startDisplay, windowPixel } from '../shell/tests/e2e/shell_harness.mjs';

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const fmt = (ms) => `${ms.toFixed(2)} ms`;

function residentKiB(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(/VmRSS:\s+(\d+)/.exec(status)?.[1] ?? 0);
}

function descendants(pid) {
  const children = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (parent === pid) children.push(Number(entry), ...descendants(Number(entry)));
    } catch {
      // The process ended while we looked.
    }
  }
  return children;
}

async function receiptRoundTrips(shell, count) {
  const bytes = JSON.stringify(Array.from({ length: 4096 }, (_, i) => (i * 13) % 256));
  let onReceipt = () => {};
  const server = createServer((socket) => {
    let size = 0;
    socket.on('data', (chunk) => (size += chunk.length));
    socket.on('end', () => onReceipt(size));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  const bridge = [];
  const devtools = [];
  try {
    for (let i = 0; i < count + 3; i++) {
      const arrived = new Promise((resolve) => (onReceipt = resolve));
      const started = performance.now();
      await Promise.all([
        shell.session.evaluate(`window.kovrinShell.invoke('print_escpos', { host: '127.0.0.1', port: ${port}, bytes: ${bytes} })`),
        arrived,
      ]);
      const elapsed = performance.now() - started;
      const rtStarted = performance.now();
      await shell.session.evaluate('null');
      const roundTrip = performance.now() - rtStarted;
      if (i >= 3) {
        bridge.push(elapsed);
        devtools.push(roundTrip);
      }
    }
  } finally {
    server.close();
  }
  return { bridge: median(bridge), devtools: median(devtools) };
}

async function coldStart(display) {
  const spawnedAt = Date.now();
  const shell = await launchShell({ display });
  try {
    const paintAt = await shell.session.waitFor(`(() => {
      const paint = performance.getEntriesByName('first-contentful-paint')[0];
      return paint ? performance.timeOrigin + paint.startTime : 0;
    })()`);
    return paintAt - spawnedAt;
  } finally {
    await shell.stop();
  }
}

async function paintToScreen(shell, display, count) {
  const colours = ['c81234', '12c834', '3412c8'];
  const toScreen = [];
  const readOnly = [];
  await shell.session.evaluate(`(() => {
    const cover = document.createElement('div');
    cover.style.cssText = 'position:fixed;inset:0;z-index:2147483647';
    cover.id = 'bench-cover';
    document.body.append(cover);
  })()`);
  for (let i = 0; i < count + 3; i++) {
    const colour = colours[i % colours.length];
    const [r, g, b] = [0, 2, 4].map((at) => parseInt(colour.slice(at, at + 2), 16));
    const started = performance.now();
    await shell.session.evaluate(
      `document.getElementById('bench-cover').style.background = 'rgb(${r},${g},${b})'`,
    );
    while ((await windowPixel(display, shell.child.pid, 200, 150)) !== colour) {
      if (performance.now() - started > 10000) throw new Error(`the window never showed ${colour}`);
    }
    const shown = performance.now() - started;
    const readStarted = performance.now();
    await windowPixel(display, shell.child.pid, 200, 150);
    if (i >= 3) {
      toScreen.push(shown);
      readOnly.push(performance.now() - readStarted);
    }
  }
  return { toScreen: median(toScreen), readOnly: median(readOnly) };
}

const display = await startDisplay();
try {
  const starts = [];
  for (let i = 0; i < 5; i++) starts.push(await coldStart(display.display));

  const shell = await launchShell({ display: display.display });
  try {
    // The start-up screen's spinner keeps the page repainting; a till at rest does not.
    const busy = await receiptRoundTrips(shell, 30);
    await shell.session.evaluate(`document.body.replaceChildren()`);
    const trips = await receiptRoundTrips(shell, 30);
    const paint = await paintToScreen(shell, display.display, 20);
    // Idle: nothing asked of the shell for a few seconds.
    await new Promise((resolve) => setTimeout(resolve, 5000));
    const shellKiB = residentKiB(shell.child.pid);
    const webKiB = descendants(shell.child.pid).reduce((sum, pid) => sum + residentKiB(pid), 0);

    console.log('shell benchmark (one run, this machine)');
    console.log(`  4 KiB receipt, bridge call to last byte: median ${fmt(trips.bridge)} over 30 calls (page at rest)`);
    console.log(`    while the start-up spinner animates: median ${fmt(busy.bridge)}; ratio to rest ${(busy.bridge / trips.bridge).toFixed(1)}`);
    console.log(`    DevTools round trip alone: median ${fmt(trips.devtools)}; receipt / round trip = ${(trips.bridge / trips.devtools).toFixed(2)}`);
    console.log(`  cold start to first contentful paint: median ${fmt(median(starts))} over 5 starts (${starts.map((s) => s.toFixed(0)).join(', ')})`);
    console.log(
      `  page paint to the window on the screen: median ${fmt(paint.toScreen)} over 20 changes; one pixel read alone ${fmt(paint.readOnly)}; ratio ${(paint.toScreen / paint.readOnly).toFixed(1)}`,
    );
    console.log(`  idle resident memory (signed out; bench/memory_bench.mjs breaks it down): shell ${(shellKiB / 1024).toFixed(1)} MiB, web processes ${(webKiB / 1024).toFixed(1)} MiB, total ${((shellKiB + webKiB) / 1024).toFixed(1)} MiB`);
  } finally {
    await shell.stop();
  }
} finally {
  await display.stop();
}
