// The till through a fault proxy in front of a real kovrin-backend, each fault as long as
// a shop's internet has it: a minute of black hole, two minutes of 503 answers, a frozen
// backend, the backend gone, connections cut every few seconds. Sales go on throughout;
// once the link is back every one of them reaches the backend exactly once within seconds,
// without a reload, and a product renamed on the backend reaches the grid. Run by
// `make test-faults` (minutes long, so not part of `make test`).
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { launchChromium } from './browser.mjs';
import { startFaultProxy } from './fault-proxy.mjs';
import {
  assertRecovered,
  describeOutcome,
  openTillThroughProxy,
  playFault,
} from './fault-support.mjs';
import { DEMO_OWNER, startLiveBackend } from './live-backend.mjs';
import { closeTill, demoProducts, scannableProduct } from './till-support.mjs';

const LONG_FAULTS = [
  { name: 'a 60 s black hole', mode: { kind: 'blackhole' }, durationMs: 60_000, sales: 10 },
  {
    name: '130 s of 503 answers',
    mode: { kind: 'status', status: 503 },
    durationMs: 130_000,
    sales: 11,
  },
  {
    name: 'a 30 s frozen backend',
    mode: { kind: 'freeze' },
    durationMs: 30_000,
    sales: 4,
    offline: true,
  },
  { name: 'the backend gone for 30 s', mode: { kind: 'drop' }, durationMs: 30_000, sales: 4 },
  {
    name: '30 s of connections cut every 3 s',
    mode: { kind: 'cut', everyMs: 3_000 },
    durationMs: 30_000,
    sales: 5,
  },
];

describe('the till through a failing network, long faults', () => {
  let backend;
  let proxy;
  let browser;
  let session;
  let product;

  before(async () => {
    backend = await startLiveBackend({ demo: true });
    proxy = await startFaultProxy({ target: backend.origin });
    browser = await launchChromium();
    session = await backend.signIn(DEMO_OWNER);
    product = scannableProduct(await demoProducts(backend, session.token), (p) => p.price > 0);
    assert.ok(product, 'the demo shop has a product with an EAN-13 and no variants');
  });

  after(async () => {
    await browser?.close();
    await proxy?.close();
    await backend?.close();
  });

  for (const [index, fault] of LONG_FAULTS.entries()) {
    it(`recovers by itself after ${fault.name}`, { timeout: 600_000 }, async (t) => {
      proxy.setMode({ kind: 'pass' });
      const opened = await openTillThroughProxy(browser, backend, proxy, session);
      try {
        const outcome = await playFault({
          page: opened.page,
          proxy,
          backend,
          token: session.token,
          product,
          mode: fault.mode,
          durationMs: fault.durationMs,
          sales: fault.sales,
          rename: `${product.title.slice(0, 20)} long ${index + 1}`,
        });
        t.diagnostic(describeOutcome(fault.name, outcome));
        assertRecovered(outcome, { offline: fault.offline === true });
      } finally {
        proxy.setMode({ kind: 'pass' });
        await closeTill(opened);
      }
    });
  }
});
