// `scripts/run.sh` on a machine without a display, with the backend and the printer moved
// to other ports: the backend serves the console itself, and the console a browser gets
// there talks to that backend, on that port, with nothing injected by the test.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdir, mkdtemp, rm, symlink } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import process from 'node:process';
import { after, before, describe, it } from 'node:test';
import { setTimeout as delay } from 'node:timers/promises';
import { URL } from 'node:url';
import { build } from 'vite';
import { launchChromium } from './browser.mjs';
import { consoleRoot } from './gallery-server.mjs';
import { DEMO_PASSWORD, backendBinary, requestJson, until } from './live-backend.mjs';

const repoRoot = resolve(consoleRoot, '..');

function printerSimBinary() {
  const named = process.env.KOVRIN_PRINTER_SIM_BINARY;
  return named !== undefined && named !== ''
    ? resolve(named)
    : join(dirname(backendBinary()), 'kovrin-printer-sim');
}

/** A loopback port the kernel just handed out, so parallel runs do not collide. */
function freePort() {
  return new Promise((resolvePort, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolvePort(port));
    });
  });
}

describe('make run without a display, on another port', () => {
  let folder;
  let run;
  let output = '';
  let origin;
  let browser;

  before(async () => {
    folder = await mkdtemp(join(tmpdir(), 'kovrin-run-'));
    // The console as it stands in the sources, built as `make run` builds it.
    const consoleDir = join(folder, 'console');
    await build({
      root: consoleRoot,
      logLevel: 'warn',
      build: { outDir: consoleDir, emptyOutDir: true },
    });
    // run.sh takes its programs from $BUILD_DIR/bin.
    const buildDir = join(folder, 'build');
    await mkdir(join(buildDir, 'bin'), { recursive: true });
    await symlink(backendBinary(), join(buildDir, 'bin', 'kovrin-backend'));
    await symlink(printerSimBinary(), join(buildDir, 'bin', 'kovrin-printer-sim'));

    const backendPort = await freePort();
    const env = {
      ...process.env,
      BUILD_DIR: buildDir,
      KOVRIN_BACKEND_PORT: String(backendPort),
      KOVRIN_PRINTER_PORT: String(await freePort()),
      KOVRIN_DATA_DIR: join(folder, 'data'),
      KOVRIN_CONSOLE_DIR: consoleDir,
      KOVRIN_DEMO_PASSWORD: DEMO_PASSWORD,
    };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    // A process group of its own, so the script and what it started end together.
    run = spawn('bash', [join(repoRoot, 'scripts/run.sh')], {
      cwd: repoRoot,
      env,
      detached: true,
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    run.stdout.on('data', (chunk) => (output += chunk.toString()));
    run.stderr.on('data', (chunk) => (output += chunk.toString()));
    const printed = await until(
      'run.sh to print the console address',
      () => {
        if (run.exitCode !== null) throw new Error(`run.sh ended early:\n${output}`);
        return /\[run\] open (http:\/\/127\.0\.0\.1:\d+)\//.exec(output)?.[1];
      },
      60_000,
    );
    origin = printed;
    assert.equal(origin, `http://127.0.0.1:${backendPort}`, output);
    browser = await launchChromium();
  });

  after(async () => {
    await browser?.close();
    if (run !== undefined && run.exitCode === null) {
      const ended = new Promise((done) => run.once('exit', done));
      process.kill(-run.pid, 'SIGTERM');
      const outcome = await Promise.race([ended.then(() => 'ended'), delay(5_000)]);
      if (outcome !== 'ended') process.kill(-run.pid, 'SIGKILL');
    }
    await rm(folder, { recursive: true, force: true });
  });

  it('serves the console with a config naming the backend on that port', async () => {
    const page = await globalThis.fetch(`${origin}/register`);
    assert.equal(page.status, 200);
    assert.match(await page.text(), /<script src="\/kovrin-config.js"><\/script>/);
    const config = await (await globalThis.fetch(`${origin}/kovrin-config.js`)).text();
    assert.ok(config.includes(`"apiBaseUrl":"${origin}/api/v1"`), config);
  });

  it("sends the registration wizard's first code to that backend", async () => {
    const email = 'achieng@soko.co.ke';
    // No config injected: the page has only what the server handed it.
    const context = await browser.newContext({ reducedMotion: 'reduce' });
    try {
      await context.route('**/*', (route) =>
        new URL(route.request().url()).hostname === '127.0.0.1' ? route.continue() : route.abort(),
      );
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', (error) => errors.push(error));
      const sent = [];
      page.on('request', (request) => sent.push(`${request.method()} ${request.url()}`));
      await page.goto(`${origin}/register`);
      await page.getByRole('heading', { name: 'Start for free' }).waitFor();
      await page.getByLabel('Email address').fill(email);
      await page.getByRole('button', { name: 'Continue with email' }).click();
      await page.getByRole('heading', { name: 'Verify your email' }).waitFor();

      assert.ok(
        sent.includes(`POST ${origin}/api/v1/auth/send-verification-code`),
        sent.join('\n'),
      );
      const mailbox = await until('the code in the development mailbox', async () => {
        const answer = await requestJson(`${origin}/dev/mailbox?to=${encodeURIComponent(email)}`);
        return answer.body?.messages?.find((message) => typeof message.code === 'string');
      });
      assert.match(mailbox.code, /^\d{6}$/);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
});
