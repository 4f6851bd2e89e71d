// Signs a demo account in to the local backend the way the console does (password, then
// the e-mailed code read from the development mailbox) and writes the session to a file
// for the shell's --dev-session option. The token goes to that file only, never to the
// terminal.
//
//   node scripts/dev-sign-in.mjs --origin http://127.0.0.1:8787 --email demo.owner@kovrin.test --out FILE
//     [--printer 127.0.0.1:9100]
//
// With --printer the session also names a network receipt printer (the printer
// simulator), which the shell sets as the till's printer, printing each sale at once,
// when this device has no printer profile yet.
//
// The password is KOVRIN_DEMO_PASSWORD, else the demo shop's default.
import { writeFile } from 'node:fs/promises';
import process from 'node:process';
import { setTimeout as delay } from 'node:timers/promises';
import { parseArgs } from 'node:util';

const CODE_WAIT_MS = 10_000;

const { values } = parseArgs({
  options: {
    origin: { type: 'string' },
    email: { type: 'string' },
    out: { type: 'string' },
    printer: { type: 'string' },
  },
});
for (const name of ['origin', 'email', 'out']) {
  if (!values[name]) {
    process.stderr.write(`dev-sign-in: --${name} is required\n`);
    process.exit(2);
  }
}
const origin = values.origin.replace(/\/+$/, '');
let printer = null;
if (values.printer !== undefined) {
  const match = /^([0-9A-Fa-f.:]+):(\d{1,5})$/.exec(values.printer);
  const port = match === null ? 0 : Number(match[2]);
  if (match === null || port < 1 || port > 65535) {
    process.stderr.write(`dev-sign-in: --printer ${values.printer} is not IP:PORT\n`);
    process.exit(2);
  }
  printer = { host: match[1], port };
}
const { email, out } = values;
const password = process.env.KOVRIN_DEMO_PASSWORD || 'Kovrin-Demo-2026!';

/** JSON request; a refusal throws with the step, the status and the backend's reason. */
async function call(step, method, path, body) {
  let response;
  try {
    response = await fetch(`${origin}${path}`, {
      method,
      headers: { Accept: 'application/json', 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
  } catch (error) {
    throw new Error(
      `${step}: no answer from ${origin}${path} (${error.cause?.code ?? error.message})`,
    );
  }
  const text = await response.text();
  let parsed = null;
  try {
    parsed = JSON.parse(text);
  } catch {
    // Not JSON: reported below by its status.
  }
  if (!response.ok) {
    const reason = typeof parsed?.error === 'string' ? parsed.error : text.slice(0, 200);
    throw new Error(`${step}: ${method} ${path} answered ${response.status} (${reason})`);
  }
  return parsed;
}

/** The newest code the development mailbox holds for `email` since `since`. */
async function mailedCode(since) {
  const deadline = Date.now() + CODE_WAIT_MS;
  for (;;) {
    const box = await call(
      'reading the mailbox',
      'GET',
      `/dev/mailbox?to=${encodeURIComponent(email)}`,
    );
    const message = (box?.messages ?? []).find(
      (entry) =>
        typeof entry.code === 'string' &&
        typeof entry.sent_at === 'string' &&
        entry.sent_at >= since,
    );
    if (message !== undefined) return message.code;
    if (Date.now() > deadline) throw new Error(`no sign-in code reached the mailbox for ${email}`);
    await delay(100);
  }
}

try {
  // A second of slack for the backend's clock against this one's.
  const since = new Date(Date.now() - 1000).toISOString();
  const login = await call('signing in', 'POST', '/api/v1/auth/login', { email, password });
  if (typeof login?.token !== 'string' || typeof login?.seller?._id !== 'string') {
    throw new Error('signing in: the answer carries no token and seller');
  }
  if (login.verification_required !== false) {
    await call('asking for a code', 'POST', '/api/v1/auth/send-login-code', { email });
    const code = await mailedCode(since);
    await call('checking the code', 'POST', '/api/v1/auth/verify-login-code', { email, code });
  }
  const session = {
    token: login.token,
    seller: login.seller,
    staff: login.staff ?? null,
    ...(printer === null ? {} : { printer }),
  };
  await writeFile(out, `${JSON.stringify(session)}\n`, { mode: 0o600 });
  process.stdout.write(`signed in as ${email} (${login.seller.store_name ?? login.seller._id})\n`);
} catch (error) {
  process.stderr.write(`dev-sign-in: ${error.message}\n`);
  process.exit(1);
}
