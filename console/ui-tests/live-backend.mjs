// A real kovrin-backend process for the browser tests: loopback only, a database of its
// own in a temporary folder, quick password hashing, and the console's origin allowed.
import { spawn } from 'node:child_process';
import { constants } from 'node:fs';
import { access, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import process from 'node:process';
import { clearTimeout, setTimeout } from 'node:timers';
import { setTimeout as delay } from 'node:timers/promises';
import { consoleRoot } from './gallery-server.mjs';

const LISTENING = /listening on (http:\/\/127\.0\.0\.1:(\d+))\/api\/v1/;
const START_DEADLINE_MS = 30_000;
const STOP_GRACE_MS = 5_000;

/** The binary named by KOVRIN_BACKEND_BINARY, else the one `make build` leaves in build/bin. */
export function backendBinary() {
  const named = process.env.KOVRIN_BACKEND_BINARY;
  return named !== undefined && named !== ''
    ? resolve(named)
    : resolve(consoleRoot, '../build/bin/kovrin-backend');
}

/** Processes still running, stopped if the test process ends without its after() hooks. */
const running = new Set();
process.on('exit', () => {
  for (const child of running) child.kill('SIGKILL');
});

function exited(child) {
  return new Promise((resolveExit) => {
    if (child.exitCode !== null || child.signalCode !== null) resolveExit();
    else child.once('exit', () => resolveExit());
  });
}

/** Starts the binary and resolves with its base address once it says it is listening. */
function launch(binary, args) {
  const child = spawn(binary, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  running.add(child);
  child.once('exit', () => running.delete(child));
  let output = '';
  return new Promise((resolveStart, reject) => {
    const fail = (why) => {
      clearTimeout(deadline);
      child.kill('SIGKILL');
      reject(new Error(`kovrin-backend (${binary} ${args.join(' ')}) ${why}:\n${output}`));
    };
    const deadline = setTimeout(() => {
      fail(`printed no address within ${START_DEADLINE_MS / 1000} s`);
    }, START_DEADLINE_MS);
    const read = (chunk) => {
      output += chunk.toString();
      const match = LISTENING.exec(output);
      if (match === null) return;
      clearTimeout(deadline);
      child.stdout.off('data', read);
      child.stderr.off('data', read);
      // Keep the pipes drained so a chatty server never blocks on a full pipe.
      child.stdout.resume();
      child.stderr.resume();
      child.off('exit', onExit);
      resolveStart({ child, origin: match[1], port: Number(match[2]) });
    };
    const onExit = (code, signal) => {
      fail(`exited at start (${signal ?? `code ${code}`})`);
    };
    child.stdout.on('data', read);
    child.stderr.on('data', read);
    child.once('exit', onExit);
    child.once('error', (error) => {
      fail(`could not be started: ${error.message}`);
    });
  });
}

async function stopProcess(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const done = exited(child);
  child.kill('SIGTERM');
  const outcome = await Promise.race([done.then(() => 'stopped'), delay(STOP_GRACE_MS)]);
  if (outcome !== 'stopped') {
    child.kill('SIGKILL');
    await done;
  }
}

/**
 * JSON over HTTP to `url`, with the bearer token when given. Resolves with the status and
 * the parsed body (null when the body is not JSON).
 */
export async function requestJson(url, { method = 'GET', body, token } = {}) {
  const headers = { Accept: 'application/json' };
  if (body !== undefined) headers['Content-Type'] = 'application/json';
  if (token !== undefined) headers.Authorization = `Bearer ${token}`;
  const response = await globalThis.fetch(url, {
    method,
    headers,
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  let parsed = null;
  try {
    parsed = JSON.parse(text);
  } catch {
    // Not JSON: the caller sees null.
  }
  return { status: response.status, body: parsed };
}

/**
 * Starts kovrin-backend on a free loopback port with a fresh database, allowing
 * `consoleOrigin` (the origin the console under test is served from) to call it.
 *
 * Resolves with:
 * - `apiBase`: the API's base address (`http://127.0.0.1:PORT/api/v1`);
 * - `origin`: the server's own origin, under which the development pages live;
 * - `api(method, path, { body, token })`: a JSON request to a path under `apiBase`;
 * - `mailbox(email)`: the newest one-time code the development mailbox holds for `email`;
 * - `registerSeller({ email, password, storeName })`: a store owner created over HTTP
 *   the way the registration wizard does it, resolving with `{ token, seller }`;
 * - `stop()`: ends the process (the database stays); `running()` says whether it runs;
 * - `restart()`: starts it again on the same database and the same port, so that pages
 *   pointed at `apiBase` reach it again;
 * - `close()`: stops it and removes the database.
 */
export async function startLiveBackend({ consoleOrigin }) {
  if (typeof consoleOrigin !== 'string' || consoleOrigin === '') {
    throw new Error(`startLiveBackend needs the console's origin, got ${String(consoleOrigin)}`);
  }
  const binary = backendBinary();
  try {
    await access(binary, constants.X_OK);
  } catch {
    throw new Error(
      `kovrin-backend is missing or not executable at ${binary}: build it with \`make build\` ` +
        'in the repository root, or name another binary in KOVRIN_BACKEND_BINARY.',
    );
  }
  const folder = await mkdtemp(join(tmpdir(), 'kovrin-live-'));
  const database = join(folder, 'backend.db');
  const argumentsFor = (port) => [
    '--port',
    String(port),
    '--db',
    database,
    '--password-iterations',
    '1000',
    '--etims-delay-ms',
    '300',
    '--cors-origin',
    consoleOrigin,
  ];

  let current;
  try {
    current = await launch(binary, argumentsFor(0));
  } catch (error) {
    await rm(folder, { recursive: true, force: true });
    throw error;
  }
  const { origin, port } = current;
  const apiBase = `${origin}/api/v1`;

  const api = (method, path, options = {}) =>
    requestJson(`${apiBase}${path}`, { ...options, method });

  async function mailbox(email) {
    const answer = await requestJson(`${origin}/dev/mailbox?to=${encodeURIComponent(email)}`);
    const messages = answer.body?.messages;
    if (answer.status !== 200 || !Array.isArray(messages)) {
      throw new Error(`The development mailbox answered ${answer.status} for ${email}`);
    }
    const withCode = messages.find((message) => typeof message.code === 'string');
    if (withCode === undefined) throw new Error(`The development mailbox has no code for ${email}`);
    return withCode.code;
  }

  async function registerSeller({ email, password, storeName }) {
    await api('POST', '/auth/send-verification-code', { body: { email } });
    await api('POST', '/auth/verify-email', { body: { email, code: await mailbox(email) } });
    const answer = await api('POST', '/auth/register', {
      body: {
        email,
        password,
        first_name: 'Wanjiku',
        last_name: 'Kamau',
        store_name: storeName,
        country: 'Kenya',
        category: 'food',
        sales_channels: ['inperson'],
        experience_level: 'selling',
      },
    });
    if (answer.status !== 200 && answer.status !== 201) {
      throw new Error(
        `Registering ${email} failed: ${answer.status} ${JSON.stringify(answer.body)}`,
      );
    }
    return { token: answer.body.token, seller: answer.body.seller };
  }

  const stop = async () => {
    await stopProcess(current.child);
  };

  const running = () => current.child.exitCode === null && current.child.signalCode === null;

  const restart = async () => {
    await stop();
    // The same port, so that a page holding the old address finds the server again.
    current = await launch(binary, argumentsFor(port));
  };

  const close = async () => {
    await stop();
    await rm(folder, { recursive: true, force: true });
  };

  return { apiBase, origin, api, mailbox, registerSeller, stop, running, restart, close };
}
