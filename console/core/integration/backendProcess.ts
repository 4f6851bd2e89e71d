/**
 * Runs a real kovrin-backend for the integration tests: its own temporary database, a
 * free loopback port chosen by the server, stopped (and the database removed) on
 * `stop`. Also reads the backend's development mailbox, where sign-in codes land.
 */
import { spawn, type ChildProcess } from 'node:child_process';
import { constants } from 'node:fs';
import { access, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { env } from 'node:process';
import { fileURLToPath } from 'node:url';
import { isRecord } from '../json';

/** Cheap password hashing: the default rounds cost a second per sign-in. */
const TEST_ARGUMENTS = ['--password-iterations', '1000'] as const;
const START_TIMEOUT_MS = 20_000;
/**
 * How long a stop waits for the server to end by itself. Idle keep-alive connections of
 * the test's fetch hold the server's workers until their 5 s time-out, and the database
 * is thrown away anyway, so a server still running after this is killed.
 */
const STOP_GRACE_MS = 1_000;

/** The network as the test itself uses it, captured before any test puts a recorder in. */
export const testFetch: typeof fetch = globalThis.fetch.bind(globalThis);

export interface BackendServer {
  /** "http://127.0.0.1:PORT" */
  readonly origin: string;
  /** The API base the console is pointed at: the origin and "/api/v1". */
  readonly apiBaseUrl: string;
  /** Everything the server printed so far, for failure messages. */
  output(): string;
  stop(): Promise<void>;
}

/** KOVRIN_BACKEND_BINARY, else the build's binary beside the console folder. */
export function backendBinaryPath(): string {
  const given = env.KOVRIN_BACKEND_BINARY;
  if (given !== undefined && given !== '') return given;
  return fileURLToPath(new URL('../../../build/bin/kovrin-backend', import.meta.url));
}

async function requireBinary(path: string): Promise<void> {
  try {
    await access(path, constants.X_OK);
  } catch {
    throw new Error(
      `kovrin-backend is not built: no executable at ${path}. Build it first ` +
        '(`make test` does), or set KOVRIN_BACKEND_BINARY to the binary.',
    );
  }
}

function exited(child: ChildProcess): boolean {
  return child.exitCode !== null || child.signalCode !== null;
}

function waitForExit(child: ChildProcess, timeoutMs: number): Promise<boolean> {
  if (exited(child)) return Promise.resolve(true);
  return new Promise((resolve) => {
    const timer = setTimeout(() => {
      resolve(false);
    }, timeoutMs);
    child.on('exit', () => {
      clearTimeout(timer);
      resolve(true);
    });
  });
}

/** Starts a backend with `extraArguments` (e.g. `--token-ttl 3`) and waits until it listens. */
export async function startBackend(extraArguments: readonly string[] = []): Promise<BackendServer> {
  const binary = backendBinaryPath();
  await requireBinary(binary);
  const directory = await mkdtemp(join(tmpdir(), 'kovrin-console-it-'));
  const args = [
    '--port',
    '0',
    '--db',
    join(directory, 'kovrin.db'),
    ...TEST_ARGUMENTS,
    ...extraArguments,
  ];
  const child = spawn(binary, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  let stopped = false;

  const stop = async (): Promise<void> => {
    if (stopped) return;
    stopped = true;
    if (!exited(child)) {
      child.kill('SIGTERM');
      if (!(await waitForExit(child, STOP_GRACE_MS))) {
        child.kill('SIGKILL');
        await waitForExit(child, START_TIMEOUT_MS);
      }
    }
    await rm(directory, { recursive: true, force: true });
  };

  const origin = await new Promise<string>((resolve, reject) => {
    const fail = (reason: string) => {
      clearTimeout(timer);
      void stop().finally(() => {
        reject(new Error(`${reason}: ${binary} ${args.join(' ')}\n${output}`));
      });
    };
    const timer = setTimeout(() => {
      fail(`kovrin-backend did not start listening within ${START_TIMEOUT_MS} ms`);
    }, START_TIMEOUT_MS);
    const read = (chunk: string) => {
      output += chunk;
      const match = /listening on (http:\/\/127\.0\.0\.1:\d+)\/api\/v1/.exec(output);
      if (match?.[1] !== undefined) {
        clearTimeout(timer);
        resolve(match[1]);
      }
    };
    child.stdout.setEncoding('utf8');
    child.stderr.setEncoding('utf8');
    child.stdout.on('data', read);
    child.stderr.on('data', read);
    child.on('error', (error) => {
      fail(`kovrin-backend could not be started (${error.message})`);
    });
    child.on('exit', (code, signal) => {
      if (!stopped) fail(`kovrin-backend exited at start (code ${code}, signal ${signal})`);
    });
  });

  return { origin, apiBaseUrl: `${origin}/api/v1`, output: () => output, stop };
}

export interface MailboxMessage {
  to: string;
  subject: string;
  /** The one-time code the message carries, or "". */
  code: string;
}

/** The development mailbox's messages to one address, newest first. */
export async function readMailbox(server: BackendServer, to: string): Promise<MailboxMessage[]> {
  const response = await testFetch(`${server.origin}/dev/mailbox?to=${encodeURIComponent(to)}`);
  const body: unknown = await response.json();
  if (!response.ok || !isRecord(body) || !Array.isArray(body.messages)) {
    throw new Error(`GET /dev/mailbox answered ${response.status}: ${JSON.stringify(body)}`);
  }
  return body.messages.filter(isRecord).map((message) => ({
    to: typeof message.to === 'string' ? message.to : '',
    subject: typeof message.subject === 'string' ? message.subject : '',
    code: typeof message.code === 'string' ? message.code : '',
  }));
}

/** The newest one-time code sent to the address. */
export async function latestCode(server: BackendServer, email: string): Promise<string> {
  const message = (await readMailbox(server, email)).find(({ code }) => code !== '');
  if (message === undefined) throw new Error(`the development mailbox holds no code for ${email}`);
  return message.code;
}
