// Receipt printing speed, on the console's own TypeScript modules (loaded through Vite)
// and the real printer simulator on loopback. Each figure stands beside a floor measured
// in the same run:
//   (a) encodeReceipt of a 100-line receipt    vs TextEncoder.encode of the same text;
//   (b) end of a sale to the simulator having the receipt: printSaleReceipt on a "lan"
//       printer profile, sending the bytes over TCP the way the shell's print_escpos does
//       (connect, write, close), until the simulator logs the job
//                                               vs a raw TCP send of the same bytes to the
//       same simulator, timed to the same log line.
// Prints medians (and p95 for (b)) of this one run.
// Environment: BUILD_DIR (default build) or KOVRIN_PRINTER_SIM_BINARY, RECEIPTS (default
// 50), ENCODE_SAMPLES (default 301).
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import net from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const repo = dirname(dirname(fileURLToPath(import.meta.url)));
const consoleDir = join(repo, 'console');
const simulator =
  process.env.KOVRIN_PRINTER_SIM_BINARY ??
  join(process.env.BUILD_DIR ?? join(repo, 'build'), 'bin', 'kovrin-printer-sim');
const receipts = Number(process.env.RECEIPTS ?? 50);
const encodeSamples = Number(process.env.ENCODE_SAMPLES ?? 301);
/** Each sample repeats a call until it has taken at least this long, for the timer's sake. */
const SAMPLE_MS = 5;

const sorted = (values) => [...values].sort((a, b) => a - b);
const median = (values) => {
  const list = sorted(values);
  const middle = Math.floor(list.length / 2);
  return list.length % 2 ? list[middle] : (list[middle - 1] + list[middle]) / 2;
};
const p95 = (values) => {
  const list = sorted(values);
  return list[Math.min(list.length - 1, Math.ceil(list.length * 0.95) - 1)];
};
const us = (value) => `${(value * 1000).toFixed(1)} µs`;
const ms = (value) => `${value.toFixed(2)} ms`;
const now = () => performance.now();

/** The console's modules, compiled from TypeScript by the console's own Vite. */
async function loadConsole() {
  const require = createRequire(join(consoleDir, 'package.json'));
  const { createServer } = await import(pathToFileURL(require.resolve('vite')).href);
  const server = await createServer({
    root: consoleDir,
    configFile: false,
    logLevel: 'silent',
    appType: 'custom',
    server: { middlewareMode: true, hmr: false, ws: false },
  });
  const load = (path) => server.ssrLoadModule(path);
  return {
    server,
    encoder: await load('/printing/encodeReceipt.ts'),
    receiptPrint: await load('/printing/receiptPrint.ts'),
    profiles: await load('/printing/printerProfile.ts'),
  };
}

/** Starts the simulator on a free port; `jobSeen(n)` resolves when it logs job n. */
function startSimulator(outDir) {
  return new Promise((resolve, reject) => {
    const child = spawn(simulator, ['--port', '0', '--out', outDir], {
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    const seen = new Map();
    const waiting = new Map();
    let port = null;
    let buffered = '';
    const onOutput = (chunk) => {
      const at = now();
      buffered += chunk;
      const lines = buffered.split('\n');
      buffered = lines.pop();
      for (const line of lines) {
        const listening = /listening on 127\.0\.0\.1:(\d+)/.exec(line);
        if (listening !== null && port === null) {
          port = Number(listening[1]);
          resolve({ child, port, jobSeen });
        }
        const job = /^job (\d+):/.exec(line);
        if (job !== null) {
          const number = Number(job[1]);
          seen.set(number, at);
          waiting.get(number)?.(at);
        }
      }
    };
    function jobSeen(number) {
      if (seen.has(number)) return Promise.resolve(seen.get(number));
      return new Promise((done) => waiting.set(number, done));
    }
    child.stdout.setEncoding('utf8');
    child.stderr.setEncoding('utf8');
    child.stdout.on('data', onOutput);
    child.stderr.on('data', onOutput);
    child.on('error', (error) =>
      reject(new Error(`${simulator} did not start (build it first): ${error.message}`)),
    );
    child.on('exit', (code) => {
      if (port === null) reject(new Error(`${simulator} ended with ${code} before listening`));
    });
  });
}

/** The shell's lan transport: one connection per job, closed once every byte is written. */
function tcpSend(host, port, bytes) {
  return new Promise((resolve, reject) => {
    const socket = net.connect({ host, port });
    socket.on('connect', () => socket.end(bytes));
    socket.on('error', reject);
    socket.on('close', (hadError) => {
      if (!hadError) resolve();
    });
  });
}

const STORE = {
  store_name: 'Mama Mboga Fresh',
  phone: '0712 345 678',
  business_email: 'hello@mamamboga.co.ke',
  tax_id: 'P051234567X',
  currency: 'KES',
};

function saleLines(count) {
  return Array.from({ length: count }, (_, index) => ({
    title: `Product ${index + 1} — sukuma, unga, chai, maziwa ${index % 7}`,
    variant_name: index % 3 === 0 ? 'Large' : null,
    quantity: 1 + (index % 4),
    price: 35 + index * 12.5,
  }));
}

function sale(number, lines) {
  const subtotal = lines.reduce((sum, line) => sum + line.quantity * line.price, 0);
  return {
    orderId: `bench-order-${number}`,
    orderNumber: `POS-${1000 + number}`,
    clientUuid: `3f2a1b7c-0000-4000-8000-${String(number).padStart(12, '0')}`,
    total: subtotal,
    subtotal,
    discount: 0,
    lines,
    tender: 'cash',
  };
}

/** The 100-line receipt of (a), as plain data that can be handed to a page. */
function encoderInput() {
  const items = saleLines(100).map((line) => ({ ...line, variant_title: line.variant_name }));
  return {
    order: {
      _id: 'bench-order',
      order_number: 'POS-100',
      created_at: '2026-03-01T09:00:00.000Z',
      items,
      subtotal: 1,
      total: 1,
      etims_qr_url: 'https://etims.kra.go.ke/verify?inv=42',
      etims_cu_number: 'KRACU0100000001',
    },
    store: STORE,
    options: { paperWidth: 80, openDrawer: true },
    samples: encodeSamples,
    sampleMs: SAMPLE_MS,
  };
}

/**
 * (a) One encodeReceipt call vs one TextEncoder.encode of the receipt's text, in ms.
 * Self-contained, so that a page can run it too: the encoder is `globalThis.kovrinEncoder`.
 */
function measureEncoding({ order, store, options, samples, sampleMs }) {
  const { encodeReceipt } = globalThis.kovrinEncoder;
  const clock = () => new Date('2026-03-01T09:00:00.000Z');
  const encode = () => encodeReceipt(order, store, options, clock);
  const text = new TextDecoder().decode(encode());
  const textEncoder = new TextEncoder();
  const floor = () => textEncoder.encode(text);
  // How many calls make a sample of sampleMs, found once per function after a warm-up.
  const callsFor = (run) => {
    for (let warm = 0; warm < 50; warm += 1) run();
    const start = performance.now();
    let calls = 0;
    while (performance.now() - start < sampleMs) {
      run();
      calls += 1;
    }
    return Math.max(1, calls);
  };
  const sample = (run, calls) => {
    const start = performance.now();
    for (let call = 0; call < calls; call += 1) run();
    return (performance.now() - start) / calls;
  };
  const middle = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const encodeCalls = callsFor(encode);
  const floorCalls = callsFor(floor);
  const encodeTimes = [];
  const floorTimes = [];
  for (let index = 0; index < samples; index += 1) {
    encodeTimes.push(sample(encode, encodeCalls));
    floorTimes.push(sample(floor, floorCalls));
  }
  return { bytes: encode().length, encode: middle(encodeTimes), floor: middle(floorTimes) };
}

/** The encoder bundled for a page, run in Debian's Chromium as the till's web view runs it. */
async function measureEncodingInChromium() {
  const require = createRequire(join(consoleDir, 'package.json'));
  const { build } = await import(pathToFileURL(require.resolve('vite')).href);
  const { chromium } = require('playwright-core');
  const result = await build({
    root: consoleDir,
    configFile: false,
    logLevel: 'silent',
    build: {
      write: false,
      minify: true,
      lib: {
        entry: join(consoleDir, 'printing', 'encodeReceipt.ts'),
        formats: ['iife'],
        name: 'kovrinEncoder',
        fileName: 'encoder',
      },
    },
  });
  const outputs = Array.isArray(result) ? result : [result];
  const bundle = outputs.flatMap((output) => output.output)[0].code;
  const browser = await chromium.launch({
    executablePath: process.env.KOVRIN_CHROMIUM ?? '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking'],
  });
  try {
    const page = await browser.newPage();
    await page.setContent('<!DOCTYPE html><html><body></body></html>');
    await page.addScriptTag({ content: bundle });
    return await page.evaluate(({ source, input }) => new Function(`return (${source})`)()(input), {
      source: measureEncoding.toString(),
      input: encoderInput(),
    });
  } finally {
    await browser.close();
  }
}

/** (b) End of sale to the simulator's log line, and the raw send of the same bytes. */
async function endToEndFigures(modules, simulatorProcess) {
  const { printSaleReceipt } = modules.receiptPrint;
  const profile = {
    ...modules.profiles.DEFAULT_PRINTER_CONFIG,
    enabled: true,
    transport: 'lan',
    host: '127.0.0.1',
    port: simulatorProcess.port,
    paperWidth: 80,
  };
  let bytesSent = null;
  const host = {
    kind: 'desktop-shell',
    activeDevice: () => null,
    deviceApis: () => ({ usb: null, serial: null }),
    // The bridge hands the shell a list of numbers; the shell writes them to the socket.
    async invoke(command, args) {
      if (command !== 'print_escpos') throw new Error(`unexpected command ${command}`);
      bytesSent = Uint8Array.from(args.bytes);
      await tcpSend(args.host, args.port, bytesSent);
      return null;
    },
  };
  const lines = saleLines(20);
  let job = 0;
  const tillTimes = [];
  const raw = [];
  let rawBytes = null;
  for (let index = 0; index < receipts + 3; index += 1) {
    const completed = sale(index, lines);
    // End of sale: the moment the till calls its receipt print routine.
    const start = now();
    const outcome = await printSaleReceipt(completed, STORE, null, {
      profile,
      host,
    });
    if (outcome !== 'silent') throw new Error(`the receipt went to the ${outcome} path`);
    job += 1;
    const printed = (await simulatorProcess.jobSeen(job)) - start;

    // The floor sends the very bytes the till just sent.
    rawBytes = bytesSent;
    const rawStart = now();
    await tcpSend('127.0.0.1', simulatorProcess.port, rawBytes);
    job += 1;
    const rawPrinted = (await simulatorProcess.jobSeen(job)) - rawStart;
    // The first few warm up the module graph and the simulator.
    if (index >= 3) {
      tillTimes.push(printed);
      raw.push(rawPrinted);
    }
  }
  return { bytes: rawBytes.length, till: tillTimes, raw };
}

const modules = await loadConsole();
const outDir = mkdtempSync(join(tmpdir(), 'kovrin-printing-bench-'));
let simulatorProcess = null;
try {
  globalThis.kovrinEncoder = modules.encoder;
  const encoding = measureEncoding(encoderInput());
  const pageEncoding = await measureEncodingInChromium();
  simulatorProcess = await startSimulator(outDir);
  const delivery = await endToEndFigures(modules, simulatorProcess);

  const rows = [
    [
      `(a) encode a 100-line receipt (${encoding.bytes} bytes) in Node, median of ${encodeSamples}`,
      us(encoding.encode),
      `TextEncoder.encode ${us(encoding.floor)}`,
      (encoding.encode / encoding.floor).toFixed(1),
    ],
    [
      `(a) the same in Chromium (${pageEncoding.bytes} bytes), median of ${encodeSamples}`,
      us(pageEncoding.encode),
      `TextEncoder.encode ${us(pageEncoding.floor)}`,
      (pageEncoding.encode / pageEncoding.floor).toFixed(1),
    ],
    [
      `(b) end of sale to simulator, median of ${delivery.till.length} (${delivery.bytes} bytes)`,
      ms(median(delivery.till)),
      `raw TCP send ${ms(median(delivery.raw))}`,
      (median(delivery.till) / median(delivery.raw)).toFixed(2),
    ],
    [
      '(b) end of sale to simulator, p95',
      ms(p95(delivery.till)),
      `raw TCP send ${ms(p95(delivery.raw))}`,
      (p95(delivery.till) / p95(delivery.raw)).toFixed(2),
    ],
  ];
  const widths = [0, 1, 2, 3].map((column) =>
    Math.max(
      ...rows.map((row) => row[column].length),
      ['figure', 'time', 'floor', 'ratio'][column].length,
    ),
  );
  const print = (cells) =>
    console.log(cells.map((cell, column) => cell.padEnd(widths[column])).join('  '));
  print(['figure', 'time', 'floor', 'ratio']);
  for (const row of rows) print(row);
} finally {
  simulatorProcess?.child.kill('SIGTERM');
  await modules.server.close();
  rmSync(outDir, { recursive: true, force: true });
}
