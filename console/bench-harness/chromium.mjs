// Debian's Chromium for the drivers in bench/, loopback only, on a profile folder that
// outlives the browser (so its IndexedDB is on disk, as in the till's web view).
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { performance } from 'node:perf_hooks';
import process from 'node:process';
import { chromium } from 'playwright-core';

export const CHROMIUM = process.env.KOVRIN_CHROMIUM ?? '/usr/bin/chromium';

const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--no-first-run',
  '--disable-sync',
  // Nothing leaves loopback, without intercepting (and slowing) the page's own requests:
  // host names other than 127.0.0.1 never resolve, and every address that is not
  // loopback (which Chromium never proxies) goes to a proxy on a closed loopback port.
  '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1',
  '--proxy-server=http://127.0.0.1:9',
];

/** A browser driven by Playwright on the given profile folder (closed with `close()`). */
export async function launchOnProfile(profileDir) {
  const context = await chromium.launchPersistentContext(profileDir, {
    executablePath: CHROMIUM,
    headless: true,
    args: CHROMIUM_ARGS,
  });
  return context;
}

/** Processes whose command line names `profileDir` (left-overs of a killed browser). */
function processesOf(profileDir) {
  const found = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const commandLine = readFileSync(`/proc/${entry}/cmdline`, 'utf8');
      if (commandLine.includes(profileDir)) found.push(Number(entry));
    } catch {
      // The process ended while we looked.
    }
  }
  return found;
}

/**
 * Starts Chromium as a child of ours in a process group of its own, on `profileDir`, and
 * connects to it over the DevTools protocol. `kill()` ends the whole group with SIGKILL
 * at once (no shutdown, no flush) and resolves with the epoch time just before the
 * signal; `exited` settles when the browser process is gone.
 */
export async function spawnOnProfile(profileDir) {
  const child = spawn(
    CHROMIUM,
    [...CHROMIUM_ARGS, '--remote-debugging-port=0', `--user-data-dir=${profileDir}`, 'about:blank'],
    { detached: true, stdio: ['ignore', 'ignore', 'pipe'] },
  );
  const exited = new Promise((resolveExit) => {
    child.once('exit', () => resolveExit());
  });
  const endpoint = await new Promise((resolveEndpoint, reject) => {
    let output = '';
    const read = (chunk) => {
      output += chunk.toString();
      const match = /DevTools listening on (ws:\/\/\S+)/.exec(output);
      if (match !== null) {
        child.stderr.off('data', read);
        child.stderr.resume();
        resolveEndpoint(match[1]);
      }
    };
    child.stderr.on('data', read);
    child.once('error', reject);
    child.once('exit', (code, signal) => {
      reject(new Error(`${CHROMIUM} exited at start (${signal ?? `code ${code}`}):\n${output}`));
    });
  });
  const browser = await chromium.connectOverCDP(endpoint);
  const context = browser.contexts()[0];
  if (context === undefined) throw new Error('Chromium has no default browser context');

  const kill = async () => {
    const at = performance.timeOrigin + performance.now();
    process.kill(-child.pid, 'SIGKILL');
    await exited;
    // A helper that left the group would keep the profile locked: end it too.
    for (const pid of processesOf(profileDir)) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {
        // Already gone.
      }
    }
    return at;
  };
  return { browser, context, kill, exited, pid: child.pid };
}
