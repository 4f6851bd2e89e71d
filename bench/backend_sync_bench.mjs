// The sync feed under load, against a real kovrin-backend on loopback seeded with a large
// store (--seed-large N: N products and 2N orders):
//   - a full pull of the whole store, page by page, as a fresh till does (rows per second);
//   - 1,000 mutations pushed in batches of 25, once as offline sales and once as customer
//     edits (mutations per second);
//   - 8 open change streams and one write: time from the write's answer to the event
//     reaching the last stream.
// Pushes are also set against empty pushes of the same run (the HTTP round trip, the
// token check and the JSON answer, with nothing to apply), so the ratio travels between
// machines. Prints medians of this one run. Environment: BUILD_DIR (default build) or
// KOVRIN_BACKEND_BINARY, SEED (default 25000), RUNS (default 3), SEED_DB (a database
// seeded before with the same SEED, copied instead of seeding afresh, which takes minutes).
import { copyFileSync, existsSync, mkdtempSync, rmSync } from 'node:fs';
import http from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startSeededBackend } from './seeded-backend.mjs';

const seed = Number(process.env.SEED ?? 25000);
const runs = Number(process.env.RUNS ?? 3);
const password = 'Bench-pass-2026!';
const owner = 'bench.owner@kovrin.test';
// The server keeps at most 8 streams open per account and closes the oldest beyond that;
// a closed stream would never see the event and the run would wait for it for ever.
const streamCount = 8;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => `${value.toFixed(1)} ms`;
const now = () => performance.now();

function call(port, method, path, body, token) {
  return new Promise((resolve, reject) => {
    const payload = body === undefined ? undefined : JSON.stringify(body);
    const headers = { 'Content-Type': 'application/json' };
    if (token) headers.Authorization = `Bearer ${token}`;
    if (payload) headers['Content-Length'] = Buffer.byteLength(payload);
    const request = http.request({ host: '127.0.0.1', port, method, path, headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => {
        const text = Buffer.concat(chunks).toString('utf8');
        resolve({ status: response.statusCode, body: text ? JSON.parse(text) : null });
      });
    });
    request.on('error', reject);
    if (payload) request.write(payload);
    request.end();
  });
}

async function signIn(port) {
  const login = await call(port, 'POST', '/api/v1/auth/login', { email: owner, password });
  if (login.status !== 200)
    throw new Error(`sign-in failed: ${login.status} ${JSON.stringify(login.body)}`);
  await call(port, 'POST', '/api/v1/auth/send-login-code', { email: owner });
  const mailbox = await call(port, 'GET', `/dev/mailbox?to=${encodeURIComponent(owner)}`);
  const code = mailbox.body.messages.find((message) => message.code)?.code;
  const verified = await call(port, 'POST', '/api/v1/auth/verify-login-code', {
    email: owner,
    code,
  });
  if (verified.status !== 200) throw new Error(`sign-in code failed: ${verified.status}`);
  return { token: login.body.token, sellerId: login.body.seller._id };
}

async function fullPull(port, token) {
  let cursor = '';
  let rows = 0;
  const products = [];
  const pages = [];
  const started = now();
  for (;;) {
    const pageStarted = now();
    const answer = await call(
      port,
      'GET',
      `/api/v1/sync/pull${cursor ? `?cursor=${encodeURIComponent(cursor)}` : ''}`,
      undefined,
      token,
    );
    if (answer.status !== 200)
      throw new Error(`pull failed: ${answer.status} ${JSON.stringify(answer.body)}`);
    pages.push(now() - pageStarted);
    for (const list of Object.values(answer.body.changes)) rows += list.length;
    if (products.length < 500)
      products.push(...answer.body.changes.products.filter((row) => !row.deleted_at));
    if (!answer.body.has_more || !answer.body.next_cursor) break;
    cursor = answer.body.next_cursor;
  }
  return { rows, seconds: (now() - started) / 1000, pages, products };
}

const isoNow = () => new Date().toISOString();
let minted = 0;
const mutationId = () =>
  `${Date.now().toString(36).padStart(9, '0')}-bench${(minted++).toString(36)}`;
const objectId = () =>
  Math.floor(Date.now() / 1000)
    .toString(16)
    .padStart(8, '0') +
  Array.from({ length: 16 }, () => Math.floor(Math.random() * 16).toString(16)).join('');

// A till sale of one seeded product (its stock goes down as the sale is recorded).
function offlineSale(sellerId, product) {
  const id = mutationId();
  const time = isoNow();
  const price = product.price;
  return {
    id,
    table: 'orders',
    op: 'upsert',
    client_time: time,
    row: {
      _id: objectId(),
      order_number: `OFF-${id.slice(0, 6).toUpperCase()}`,
      client_uuid: id,
      items: [
        {
          _id: objectId(),
          title: product.title,
          variant_name: '',
          image: '',
          price,
          quantity: 2,
          subtotal: price * 2,
          discount: 0,
          tax: 0,
          status: 'delivered',
          seller_id: sellerId,
          product_id: product._id,
        },
      ],
      item_count: 2,
      subtotal: price * 2,
      shipping_cost: 0,
      tax: 0,
      discount: 0,
      discount_type: 'amount',
      discount_value: 0,
      service_fee: 0,
      service_fee_rate: 0,
      tip: 0,
      total: price * 2,
      currency: 'KES',
      status: 'delivered',
      fulfillment_status: 'fulfilled',
      shipping_address: { full_name: 'Walk-in customer', email: '', phone: '', country: 'Kenya' },
      payment: { status: 'paid', method: 'cash', paid_at: time },
      etims_sync_status: 'pending',
      time_of_supply: time,
      notes: '',
      source: 'app',
      platform: 'pos-offline',
      created_at: time,
      updated_at: time,
    },
  };
}

function customerEdit(n) {
  const time = isoNow();
  return {
    id: mutationId(),
    table: 'customers',
    op: 'upsert',
    client_time: time,
    row: {
      _id: objectId(),
      first_name: 'Bench',
      last_name: `Customer ${n}`,
      email: `bench${n}-${minted}@example.co.ke`,
      phone: '+254700000000',
      created_at: time,
      updated_at: time,
    },
  };
}

async function pushAll(port, token, make, perBatch = 25) {
  const batches = [];
  const started = now();
  for (let sent = 0; sent < 1000; sent += 25) {
    const mutations = Array.from({ length: perBatch }, (_, i) => make(sent + i));
    const batchStarted = now();
    const answer = await call(port, 'POST', '/api/v1/sync/push', { mutations }, token);
    batches.push(now() - batchStarted);
    const failed = answer.body?.results?.filter((result) => result.status !== 'ok') ?? [];
    if (answer.status !== 200 || failed.length) {
      throw new Error(`push failed: ${answer.status} ${JSON.stringify(failed[0] ?? answer.body)}`);
    }
  }
  return { perSecond: 1000 / ((now() - started) / 1000), batches };
}

function openStream(port, token) {
  return new Promise((resolve, reject) => {
    const stream = { events: 0, waiters: [], request: null };
    stream.request = http.get(
      {
        host: '127.0.0.1',
        port,
        path: `/api/v1/sync/stream?token=${encodeURIComponent(token)}`,
        headers: { Accept: 'text/event-stream' },
        agent: false,
      },
      (response) => {
        if (response.statusCode !== 200) return reject(new Error(`stream: ${response.statusCode}`));
        response.setEncoding('utf8');
        response.on('data', (text) => {
          if (text.includes(': connected')) resolve(stream);
          const count = text.split('event: change').length - 1;
          if (count) {
            stream.events += count;
            const at = now();
            stream.waiters.splice(0).forEach((wake) => wake(at));
          }
        });
      },
    );
    stream.request.on('error', () => {});
  });
}

async function fanOut(port, token) {
  const streams = await Promise.all(
    Array.from({ length: streamCount }, () => openStream(port, token)),
  );
  const results = [];
  for (let run = 0; run < runs + 2; ++run) {
    const arrivals = streams.map(
      (stream) => new Promise((resolve) => stream.waiters.push(resolve)),
    );
    const sent = now();
    const answer = await call(
      port,
      'POST',
      '/api/v1/sync/push',
      { mutations: [customerEdit(run)] },
      token,
    );
    const answered = now();
    if (answer.status !== 200) throw new Error(`push failed: ${answer.status}`);
    const last = Math.max(...(await Promise.all(arrivals)));
    results.push({ fromAnswer: last - answered, fromSend: last - sent, answer: answered - sent });
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  streams.forEach((stream) => stream.request.destroy());
  return results;
}

const directory = mkdtempSync(join(tmpdir(), 'kovrin-sync-bench-'));
const databasePath = join(directory, 'bench.db');
if (process.env.SEED_DB) {
  for (const suffix of ['', '-wal']) {
    if (existsSync(process.env.SEED_DB + suffix))
      copyFileSync(process.env.SEED_DB + suffix, databasePath + suffix);
  }
}
const seedStarted = now();
const backend = await startSeededBackend({
  databasePath,
  seed,
  password,
});
const server = { child: backend.child, port: Number(new URL(backend.apiBase).port) };
try {
  console.log(
    `seeded ${seed} products and ${2 * seed} orders in ${((now() - seedStarted) / 1000).toFixed(1)} s`,
  );
  const { token, sellerId } = await signIn(server.port);

  const pulls = [];
  for (let run = 0; run < runs; ++run) pulls.push(await fullPull(server.port, token));
  const rows = pulls[0].rows;
  console.log(
    `full pull: ${rows} rows in ${pulls[0].pages.length} pages; median ` +
      `${(median(pulls.map((pull) => pull.seconds)) * 1000).toFixed(0)} ms = ` +
      `${Math.round(rows / median(pulls.map((pull) => pull.seconds)))} rows/s ` +
      `(page median ${ms(median(pulls.flatMap((pull) => pull.pages)))})`,
  );

  const products = pulls[0].products;
  if (!products.length) throw new Error('the seeded store has no products');
  // The floor: as many pushes, each carrying nothing.
  const empty = median((await pushAll(server.port, token, customerEdit, 0)).batches);
  console.log(`empty push: batch median ${ms(empty)}`);
  const sales = await pushAll(server.port, token, (n) =>
    offlineSale(sellerId, products[n % products.length]),
  );
  console.log(
    `push of 1000 offline sales in batches of 25: ${sales.perSecond.toFixed(0)} mutations/s ` +
      `(batch median ${ms(median(sales.batches))} = ${(median(sales.batches) / empty).toFixed(1)}x ` +
      `an empty push)`,
  );
  const edits = await pushAll(server.port, token, customerEdit);
  console.log(
    `push of 1000 customer edits in batches of 25: ${edits.perSecond.toFixed(0)} mutations/s ` +
      `(batch median ${ms(median(edits.batches))} = ${(median(edits.batches) / empty).toFixed(1)}x ` +
      `an empty push)`,
  );

  const fan = (await fanOut(server.port, token)).slice(2);
  console.log(
    `${streamCount} streams, one write: last event ${ms(median(fan.map((r) => r.fromAnswer)))} after ` +
      `the write's answer (${ms(median(fan.map((r) => r.fromSend)))} after it was sent; the answer took ` +
      `${ms(median(fan.map((r) => r.answer)))})`,
  );
} finally {
  server.child.kill('SIGTERM');
  await new Promise((resolve) => server.child.once('exit', resolve));
  rmSync(directory, { recursive: true, force: true });
}
