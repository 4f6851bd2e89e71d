// The local backend for benchmarks: a seeded store on a free loopback port, and the
// owner signed in the way the console does it (password, then the mailed code).
import { spawn } from 'node:child_process';
import { join } from 'node:path';

export const BACKEND_BINARY =
  process.env.KOVRIN_BACKEND_BINARY ??
  join(process.env.BUILD_DIR ?? 'build', 'bin', 'kovrin-backend');

/**
 * Starts `kovrin-backend --seed-large seed` on `databasePath` (kept between runs when the
 * file exists). Resolves with the child, the API base and the origin once it listens.
 */
export function startSeededBackend({ databasePath, seed, password, corsOrigin }) {
  return new Promise((resolve, reject) => {
    const child = spawn(
      BACKEND_BINARY,
      [
        '--port',
        '0',
        '--db',
        databasePath,
        '--seed-large',
        String(seed),
        '--password-iterations',
        '1000',
        // Fiscalisation of the seeded sales would rewrite orders while the figures run.
        '--etims-delay-ms',
        '600000',
        ...(corsOrigin === undefined ? [] : ['--cors-origin', corsOrigin]),
      ],
      {
        env: { ...process.env, KOVRIN_DEMO_PASSWORD: password },
        stdio: ['ignore', 'pipe', 'pipe'],
      },
    );
    let output = '';
    const onData = (chunk) => {
      output += chunk;
      const match = /listening on (http:\/\/127\.0\.0\.1:\d+\/api\/v1)/.exec(output);
      if (match) {
        child.stdout.off('data', onData);
        child.stderr.off('data', onData);
        child.stdout.resume();
        child.stderr.resume();
        resolve({ child, apiBase: match[1], origin: new URL(match[1]).origin });
      }
    };
    child.stdout.on('data', onData);
    child.stderr.on('data', onData);
    child.once('error', reject);
    child.once('exit', (code) =>
      reject(new Error(`${BACKEND_BINARY} exited (${code}):\n${output}`)),
    );
  });
}

/** A JSON request; the answer's status and parsed body. */
export async function call(url, { method = 'GET', body, token } = {}) {
  const headers = { 'Content-Type': 'application/json' };
  if (token) headers.Authorization = `Bearer ${token}`;
  const response = await fetch(url, {
    method,
    headers,
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  return { status: response.status, body: text ? JSON.parse(text) : null };
}

/** Signs `email` in; resolves with the session as the login answers it. */
export async function signIn(server, email, password) {
  const login = await call(`${server.apiBase}/auth/login`, {
    method: 'POST',
    body: { email, password },
  });
  if (login.status !== 200) {
    throw new Error(`sign-in failed: ${login.status} ${JSON.stringify(login.body)}`);
  }
  await call(`${server.apiBase}/auth/send-login-code`, { method: 'POST', body: { email } });
  const mailbox = await call(`${server.origin}/dev/mailbox?to=${encodeURIComponent(email)}`);
  const code = mailbox.body?.messages?.find((message) => message.code)?.code;
  const verified = await call(`${server.apiBase}/auth/verify-login-code`, {
    method: 'POST',
    body: { email, code },
  });
  if (verified.status !== 200) throw new Error(`sign-in code failed: ${verified.status}`);
  return {
    token: login.body.token,
    seller: login.body.seller,
    staff: login.body.staff ?? null,
  };
}
