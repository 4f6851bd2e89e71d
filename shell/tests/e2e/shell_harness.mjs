// Starts the real shell for a test: its own X display (Xvfb), optionally a tray host, a
// private web profile and config folder, and the DevTools port on loopback.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { PageSession, waitForPageTarget } from './devtools.mjs';

export const shellBinary = process.env.KOVRIN_SHELL_BINARY ?? 'build/bin/kovrin';
export const x11Tool = process.env.KOVRIN_X11_TOOL ?? 'build/shell/tests/x11_windows';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function freePort() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

function exited(child) {
  return new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) resolve();
    else child.once('exit', () => resolve());
  });
}

async function stopProcess(child, ms = 5000) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  child.kill('SIGTERM');
  const done = await Promise.race([exited(child).then(() => true), sleep(ms).then(() => false)]);
  if (!done) {
    child.kill('SIGKILL');
    await exited(child);
  }
}

/** An Xvfb server on a free display number, chosen by Xvfb itself. */
export async function startDisplay() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1440x960x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  let stderr = '';
  xvfb.stderr.on('data', (chunk) => (stderr += chunk));
  const display = await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error(`Xvfb did not start: ${stderr}`)), 10000);
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) {
        clearTimeout(timer);
        resolve(`:${text.trim()}`);
      }
    });
    xvfb.once('exit', (code) => reject(new Error(`Xvfb exited (${code}): ${stderr}`)));
  });
  return { display, stop: () => stopProcess(xvfb) };
}

/** A tray host (XEmbed system tray) on the display, so the shell can put its icon there. */
export async function startTrayHost(display) {
  const tray = spawn('trayer', ['--edge', 'top', '--align', 'right', '--SetDockType', 'true'], {
    env: { ...process.env, DISPLAY: display },
    stdio: 'ignore',
  });
  // Ready once it owns the tray selection: a shell started before that finds no tray.
  await eventually(
    async () => {
      if (tray.exitCode !== null) throw new Error('the tray host (trayer) did not start');
      return (await runTool(display, ['tray'])) === '1';
    },
    30000,
    'the tray host to own the system tray',
  );
  return { stop: () => stopProcess(tray) };
}

/**
 * Launches the shell. `args` are extra command-line arguments, `env` extra environment.
 * Resolves once the console page exists on the DevTools port; `session` is connected to it.
 */
export async function launchShell({ display, args = [], backendUrl, env = {} } = {}) {
  const workDir = mkdtempSync(join(tmpdir(), 'kovrin-shell-'));
  const debugPort = await freePort();
  const argv = ['--remote-debugging-port', String(debugPort), '--profile', join(workDir, 'profile'), ...args];
  if (backendUrl) argv.push('--backend-url', backendUrl);
  const child = spawn(shellBinary, argv, {
    env: {
      ...process.env,
      DISPLAY: display,
      QT_QPA_PLATFORM: 'xcb',
      QTWEBENGINE_DISABLE_SANDBOX: '1',
      QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu',
      XDG_CONFIG_HOME: join(workDir, 'config'),
      XDG_RUNTIME_DIR: workDir,
      DBUS_SESSION_BUS_ADDRESS: 'disabled:',
      ...env,
    },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let log = '';
  child.stderr.on('data', (chunk) => (log += chunk));
  const shell = {
    child,
    debugPort,
    workDir,
    log: () => log,
    alive: () => child.exitCode === null && child.signalCode === null,
    async stop() {
      shell.session?.close();
      await stopProcess(child);
      rmSync(workDir, { recursive: true, force: true });
    },
  };
  try {
    const target = await waitForPageTarget(debugPort, 'kovrin://app/');
    shell.session = await PageSession.connect(target);
    // The page target can be listed before the console's document has its scripts: the
    // shell's injected bridge marks the real one. The bridge's channel is connected once
    // a call has gone through it.
    await shell.session.waitFor(
      `document.readyState === 'complete' && typeof window.kovrinShell === 'object'`,
    );
  } catch (error) {
    await shell.stop();
    throw new Error(`${error.message}\nshell log:\n${log}`);
  }
  return shell;
}

/** Viewable top-level windows of a process on the display, as a window manager sees them. */
export async function visibleWindows(display, pid) {
  return Number(await runTool(display, ['visible', String(pid)]));
}

/** The colour ("rrggbb") the process's window shows on the display at x, y. */
export async function windowPixel(display, pid, x, y) {
  return runTool(display, ['pixel', String(pid), String(x), String(y)]);
}

/** Asks the process's windows to close, as the window's close button does. */
export async function closeWindows(display, pid) {
  return Number(await runTool(display, ['close', String(pid)]));
}

/** Presses Return in the process's dialogs, as a seller accepting them would. */
export async function acceptDialogs(display, pid) {
  return Number(await runTool(display, ['accept-dialogs', String(pid)]));
}

/** Asks only the process's dialogs to close, as their close buttons do. */
export async function closeDialogs(display, pid) {
  return Number(await runTool(display, ['close-dialogs', String(pid)]));
}

function runTool(display, args) {
  return new Promise((resolve, reject) => {
    const tool = spawn(x11Tool, args, { env: { ...process.env, DISPLAY: display } });
    let out = '';
    let err = '';
    tool.stdout.on('data', (chunk) => (out += chunk));
    tool.stderr.on('data', (chunk) => (err += chunk));
    tool.once('exit', (code) => (code === 0 ? resolve(out.trim()) : reject(new Error(err || `exit ${code}`))));
  });
}

/** Polls `check` until it returns true. */
export async function eventually(check, timeoutMs = 10000, what = 'condition') {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    if (await check()) return;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}
