// A serial cable made of two pseudo-terminals joined by socat: what the till writes into
// one end comes out of the other, where the printer reads. Like a paired Bluetooth
// printer's serial port, each end is a tty device with a path.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { eventually } from './shell_harness.mjs';

/** Starts the link; `tillEnd` and `printerEnd` are the two device paths. */
export async function startSerialLink() {
  const dir = mkdtempSync(join(tmpdir(), 'kovrin-serial-'));
  const tillEnd = join(dir, 'till');
  const printerEnd = join(dir, 'printer');
  const child = spawn(
    'socat',
    ['-d', '-d', `pty,raw,echo=0,link=${printerEnd}`, `pty,raw,echo=0,link=${tillEnd}`],
    { stdio: ['ignore', 'ignore', 'pipe'] },
  );
  let log = '';
  child.stderr.on('data', (chunk) => (log += chunk));
  const started = new Promise((resolveSpawn, reject) => {
    child.once('spawn', resolveSpawn);
    child.once('error', (error) =>
      reject(
        new Error(
          error.code === 'ENOENT'
            ? 'socat is not installed: the serial printer test joins two pseudo-terminals with it ' +
                '(Debian package socat, listed in scripts/debian-packages.txt; run scripts/bootstrap.sh)'
            : `socat could not be started: ${error.message}`,
        ),
      ),
    );
  });
  const stop = async () => {
    if (child.pid !== undefined && child.exitCode === null && child.signalCode === null) {
      const done = new Promise((resolveExit) => child.once('exit', resolveExit));
      child.kill('SIGTERM');
      await done;
    }
    rmSync(dir, { recursive: true, force: true });
  };
  try {
    await started;
    await eventually(
      () => (existsSync(tillEnd) && existsSync(printerEnd)) || child.exitCode !== null,
      10000,
      'the pseudo-terminals of socat',
    );
    if (child.exitCode !== null) throw new Error(`socat exited (${child.exitCode}):\n${log}`);
  } catch (error) {
    await stop();
    throw error;
  }
  return { tillEnd, printerEnd, stop };
}
