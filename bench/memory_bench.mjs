// Idle memory of the real shell, broken down: the shell (Qt WebEngine's browser process,
// which also holds the page's IndexedDB and the network stack when they run in-process),
// each web process by its --type, and the console's JavaScript heap. Two shops: the demo
// shop, and a large seeded store (--seed-large N: N products and 2N orders, 3N rows).
// Idle: signed in through the development session, the till open, the first pull done and
// the page quiet (no request and no long task for QUIET_MS), then IDLE_MS more.
//
// Per process, from /proc/<pid>/smaps_rollup:
//   RSS  every page mapped and resident, so a page of a library or of the zygote shared
//        by the shell and its web processes counts once per process (a sum over-counts);
//   PSS  each shared page divided among the processes that map it: alone on a machine,
//        the sum is what the till costs it. But another program mapping the same
//        libraries (a second shell, a test of another engineer) takes a share of their
//        pages, and the sum falls though the till holds as much as before.
// And for the whole shell, the goal's figure (under 300 MiB): its resident pages, each
// counted once however many of its processes map it (frame numbers from pagemap, as root).
// That is what the till costs a machine it has to itself, and it does not move with
// whatever else runs. The RSS total is printed as the figure the earlier benchmark quoted.
// The JavaScript heap is V8's own count (Runtime.getHeapUsage over the page's DevTools
// connection) as the till idles, and again after a forced collection (what was garbage).
// The DevTools connection is the harness's: its agents cost the renderer a little.
//
// Environment: KOVRIN_SHELL_BINARY, KOVRIN_X11_TOOL (as for the shell tests),
// KOVRIN_BACKEND_BINARY (else BUILD_DIR/bin/kovrin-backend), RUNS (default 3), SEED (large
// shop's N, default 16667: 50,000 rows), SHOPS (default "demo,large"), MEMORY_BENCH_DB (the
// large shop's database, kept between runs), MEMORY_BENCH_FLAGS (extra Chromium flags, to
// measure one before it goes into the shell), QUIET_MS (default 5000), IDLE_MS (10000).
import {
  closeSync,
  existsSync,
  mkdtempSync,
  openSync,
  readFileSync,
  readSync,
  readdirSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir, loadavg } from 'node:os';
import { join } from 'node:path';
import { launchShell, startDisplay } from '../shell/tests/e2e/shell_harness.mjs';
import { DEMO_OWNER, DEMO_PASSWORD, startLiveBackend } from '../console/ui-tests/live-backend.mjs';
import { signIn, startSeededBackend } from './seeded-backend.mjs';

const runs = Number(process.env.RUNS ?? 3);
const seed = Number(process.env.SEED ?? 16667);
const shops = (process.env.SHOPS ?? 'demo,large').split(',').filter(Boolean);
const quietMs = Number(process.env.QUIET_MS ?? 5000);
const idleMs = Number(process.env.IDLE_MS ?? 10000);
const extraFlags = process.env.MEMORY_BENCH_FLAGS ?? '';
const LARGE_OWNER = 'bench.owner@kovrin.test';
const LARGE_PASSWORD = 'Bench-pass-2026!';
const MiB = 1024;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const mib = (kib) => (kib / MiB).toFixed(1);

/** Fields of /proc/<pid>/smaps_rollup in KiB, or null once the process has gone. */
function rollup(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+)`, 'm').exec(text)?.[1] ?? 0);
    return {
      rss: field('Rss'),
      pss: field('Pss'),
      pssAnon: field('Pss_Anon'),
      pssFile: field('Pss_File'),
      pssShmem: field('Pss_Shmem'),
      privateKiB: field('Private_Clean') + field('Private_Dirty'),
    };
  } catch {
    return null;
  }
}

function children(pid) {
  const found = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (parent === pid) found.push(Number(entry), ...children(Number(entry)));
    } catch {
      // The process ended while we looked.
    }
  }
  return found;
}

/** "renderer", "gpu-process", "utility:network.mojom.NetworkService", "zygote", ... */
function processKind(pid) {
  try {
    // Chromium rewrites its processes' titles: the arguments can come joined by spaces.
    const argv = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split(/[\0 ]/);
    const type = argv.find((arg) => arg.startsWith('--type='))?.slice(7) ?? 'other';
    const sub = argv.find((arg) => arg.startsWith('--utility-sub-type='))?.slice(19);
    if (type === 'zygote' && argv.includes('--no-zygote-sandbox')) return 'zygote (unsandboxed)';
    return sub ? `${type}:${sub}` : type;
  } catch {
    return 'gone';
  }
}

/** Every process of the shell: kind, pid and its rollup. */
function breakdown(shellPid) {
  const rows = [{ kind: 'shell (browser process)', pid: shellPid, ...rollup(shellPid) }];
  for (const pid of children(shellPid)) {
    const figures = rollup(pid);
    if (figures) rows.push({ kind: processKind(pid), pid, ...figures });
  }
  return rows;
}

const total = (rows, key) => rows.reduce((sum, row) => sum + row[key], 0);

const PAGE = 4096;
const PRESENT = 1n << 63n;
const FRAME = (1n << 55n) - 1n;

/**
 * The physical pages resident in any of `pids`, each counted once however many of them map
 * it (from /proc/<pid>/pagemap; the frame numbers need root). Unlike the PSS sum it does not
 * fall when another program maps the same libraries, as other shells on a shared machine do.
 * Null without the rights to read frame numbers.
 */
function groupFootprintKiB(pids) {
  const frames = new Set();
  const entries = Buffer.alloc(8 * 65536);
  for (const pid of pids) {
    let smaps;
    let fd;
    try {
      smaps = readFileSync(`/proc/${pid}/smaps`, 'utf8');
      fd = openSync(`/proc/${pid}/pagemap`, 'r');
    } catch {
      continue;
    }
    try {
      let range = null;
      for (const line of smaps.split('\n')) {
        const head = /^([0-9a-f]+)-([0-9a-f]+) /.exec(line);
        if (head) {
          range = [parseInt(head[1], 16), parseInt(head[2], 16)];
          continue;
        }
        if (!range || !line.startsWith('Rss:') || /^Rss:\s+0 /.test(line)) continue;
        for (let page = range[0] / PAGE; page < range[1] / PAGE; ) {
          const count = Math.min(65536, range[1] / PAGE - page);
          const read = readSync(fd, entries, 0, count * 8, page * 8);
          for (let i = 0; i < read / 8; i++) {
            const entry = entries.readBigUInt64LE(i * 8);
            if (entry & PRESENT) frames.add(Number(entry & FRAME));
          }
          page += count;
        }
      }
    } finally {
      closeSync(fd);
    }
  }
  // Without CAP_SYS_ADMIN every frame number reads as 0.
  if (frames.size <= 1) return null;
  return (frames.size * PAGE) / 1024;
}

/** Page-side: requests and long tasks, so that "quiet" can be asked of the page. */
const QUIET_PROBE = `(() => {
  if (window.memoryBench) return true;
  const bench = { lastActivity: performance.now() };
  const note = () => (bench.lastActivity = performance.now());
  new PerformanceObserver(note).observe({ entryTypes: ['resource', 'longtask'] });
  window.memoryBench = bench;
  return true;
})()`;

/** The stored records of every database as JSON text, in MiB: the rows' own size. */
const STORED_JSON_MIB = `(async () => {
  let chars = 0;
  for (const { name } of await indexedDB.databases()) {
    const db = await new Promise((done, fail) => {
      const opening = indexedDB.open(name);
      opening.onsuccess = () => done(opening.result);
      opening.onerror = () => fail(opening.error);
    });
    for (const store of db.objectStoreNames) {
      const values = await new Promise((done) => {
        const request = db.transaction(store, 'readonly').objectStore(store).getAll();
        request.onsuccess = () => done(request.result);
        request.onerror = () => done([]);
      });
      for (const value of values) {
        const text = typeof value?.text === 'function' ? await value.text() : value;
        chars += (typeof text === 'string' ? text : JSON.stringify(text) ?? '').length;
      }
    }
    db.close();
  }
  return chars / 1048576;
})()`;

/** Records in every IndexedDB database of the page (whatever the tables' layout). */
const STORED_RECORDS = `(async () => {
  const counts = {};
  for (const { name } of await indexedDB.databases()) {
    const db = await new Promise((done, fail) => {
      const opening = indexedDB.open(name);
      opening.onsuccess = () => done(opening.result);
      opening.onerror = () => fail(opening.error);
    });
    let records = 0;
    for (const store of db.objectStoreNames) {
      records += await new Promise((done) => {
        const request = db.transaction(store, 'readonly').objectStore(store).count();
        request.onsuccess = () => done(request.result);
        request.onerror = () => done(0);
      });
    }
    db.close();
    counts[name] = records;
  }
  return counts;
})()`;

async function idleShell({ display, backendUrl, session }) {
  const workDir = mkdtempSync(join(tmpdir(), 'kovrin-memory-'));
  const sessionFile = join(workDir, 'session.json');
  writeFileSync(sessionFile, JSON.stringify(session));
  const flags = ['--disable-gpu', extraFlags].filter(Boolean).join(' ');
  const startedAt = Date.now();
  const shell = await launchShell({
    display,
    backendUrl,
    args: ['--dev-session', sessionFile],
    env: { QTWEBENGINE_CHROMIUM_FLAGS: flags },
  });
  try {
    await shell.session.evaluate(
      `window.leftByTest = true, setTimeout(() => location.assign('kovrin://app/pos'), 0), true`,
    );
    await shell.session.waitFor(
      `!window.leftByTest && location.pathname === '/pos' && document.querySelectorAll('[aria-label="Products"] [role="listitem"]').length > 0`,
      600000,
    );
    const gridMs = Date.now() - startedAt;
    await shell.session.evaluate(QUIET_PROBE);
    let records = null;
    for (;;) {
      await shell.session.waitFor(
        `performance.now() - window.memoryBench.lastActivity > ${quietMs}`,
        1200000,
      );
      // Quiet and nothing more stored since the last look: the pull and its writes are done.
      const now = await shell.session.evaluate(STORED_RECORDS, 120000);
      if (records !== null && JSON.stringify(now) === JSON.stringify(records)) break;
      records = now;
      await sleep(quietMs);
    }
    const settledMs = Date.now() - startedAt;
    await sleep(idleMs);
    const idle = breakdown(shell.child.pid);
    const footprint = groupFootprintKiB(idle.map((row) => row.pid));
    const heap = await shell.session.send('Runtime.getHeapUsage');
    const dom = await shell.session.send('Memory.getDOMCounters').catch(() => null);
    await shell.session.send('HeapProfiler.collectGarbage');
    const heapAfterGc = await shell.session.send('Runtime.getHeapUsage');
    await sleep(2000);
    const afterGc = breakdown(shell.child.pid);
    // Read last: it fills the heap it would be measuring.
    const storedMiB = await shell.session.evaluate(STORED_JSON_MIB, 120000);
    return {
      storedMiB, idle, footprint, afterGc, heap, heapAfterGc, dom, records, gridMs, settledMs };
  } finally {
    await shell.stop();
    rmSync(workDir, { recursive: true, force: true });
  }
}

function report(name, results) {
  console.log(`\n${name}: median of ${results.length} runs (MiB; RSS / PSS / PSS anonymous)`);
  const kinds = [...new Set(results.flatMap((r) => r.idle.map((row) => row.kind)))];
  for (const kind of kinds) {
    const of = (key) =>
      median(results.map((r) => total(r.idle.filter((row) => row.kind === kind), key)));
    const count = median(results.map((r) => r.idle.filter((row) => row.kind === kind).length));
    console.log(
      `  ${`${kind}${count > 1 ? ` x${count}` : ''}`.padEnd(52)} ${mib(of('rss')).padStart(6)} / ${mib(of('pss')).padStart(6)} / ${mib(of('pssAnon')).padStart(6)}`,
    );
  }
  const rss = results.map((r) => total(r.idle, 'rss'));
  const pss = results.map((r) => total(r.idle, 'pss'));
  const pssGc = results.map((r) => total(r.afterGc, 'pss'));
  const list = (values) => values.map((value) => (value === null ? '-' : mib(value))).join(', ');
  console.log(`  total RSS ${mib(median(rss))} (${list(rss)}); total PSS ${mib(median(pss))} (${list(pss)})`);
  const footprints = results.map((r) => r.footprint);
  if (footprints.every((value) => value !== null)) {
    const footprint = median(footprints);
    console.log(
      `  resident pages of the whole shell, each once: ${mib(footprint)} (${list(footprints)}); goal < 300: ${footprint < 300 * MiB ? 'met' : 'not met'} (${(footprint / (300 * MiB)).toFixed(2)} of it)`,
    );
  } else {
    console.log(`  (no frame numbers in /proc/<pid>/pagemap without root: the PSS total stands for the goal)`);
  }
  console.log(
    `  after a forced collection: total PSS ${mib(median(pssGc))}; PSS / RSS ${(median(pss) / median(rss)).toFixed(2)}`,
  );
  const used = median(results.map((r) => r.heap.usedSize)) / 1048576;
  const heapTotal = median(results.map((r) => r.heap.totalSize)) / 1048576;
  const usedGc = median(results.map((r) => r.heapAfterGc.usedSize)) / 1048576;
  console.log(
    `  JavaScript heap: ${used.toFixed(1)} used of ${heapTotal.toFixed(1)} MiB; ${usedGc.toFixed(1)} MiB live after a collection; heap used / renderer PSS ${(used / (median(results.map((r) => total(r.idle.filter((row) => row.kind === 'renderer'), 'pss'))) / MiB)).toFixed(2)}`,
  );
  const dom = results[0].dom;
  if (dom) console.log(`  DOM: ${dom.nodes} nodes, ${dom.jsEventListeners} listeners`);
  const stored = median(results.map((r) => r.storedMiB));
  console.log(
    `  IndexedDB records: ${JSON.stringify(results[0].records)}, ${stored.toFixed(1)} MiB as JSON; live heap / stored JSON ${(usedGc / stored).toFixed(2)}`,
  );
  console.log(
    `  grid shown after ${(median(results.map((r) => r.gridMs)) / 1000).toFixed(1)} s, settled after ${(median(results.map((r) => r.settledMs)) / 1000).toFixed(1)} s`,
  );
}

const display = await startDisplay();
try {
  console.log(
    `memory benchmark (this machine; load ${loadavg().map((v) => v.toFixed(2)).join(' ')}; flags: --disable-gpu ${extraFlags})`,
  );
  if (shops.includes('demo')) {
    const backend = await startLiveBackend({ demo: true, consoleOrigin: 'kovrin://app' });
    try {
      const session = await backend.signIn(DEMO_OWNER, DEMO_PASSWORD);
      const results = [];
      for (let i = 0; i < runs; i++) {
        results.push(await idleShell({ display: display.display, backendUrl: backend.apiBase, session }));
      }
      report('demo shop signed in, till open, idle', results);
    } finally {
      await backend.close();
    }
  }
  if (shops.includes('large')) {
    const keep = process.env.MEMORY_BENCH_DB;
    const folder = keep ? null : mkdtempSync(join(tmpdir(), 'kovrin-memory-db-'));
    const databasePath = keep ?? join(folder, 'shop.db');
    if (!existsSync(databasePath)) console.log(`seeding ${3 * seed} rows into ${databasePath}`);
    const server = await startSeededBackend({
      databasePath,
      seed,
      password: LARGE_PASSWORD,
      corsOrigin: 'kovrin://app',
    });
    try {
      const session = await signIn(server, LARGE_OWNER, LARGE_PASSWORD);
      const results = [];
      for (let i = 0; i < runs; i++) {
        results.push(await idleShell({ display: display.display, backendUrl: server.apiBase, session }));
      }
      report(`large shop (${seed} products, ${2 * seed} orders) signed in, till open, idle`, results);
    } finally {
      server.child.kill('SIGTERM');
      if (folder) rmSync(folder, { recursive: true, force: true });
    }
  }
} finally {
  await display.stop();
}
