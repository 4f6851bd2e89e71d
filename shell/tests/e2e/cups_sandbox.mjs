// A CUPS scheduler of the test's own, listening only on a Unix socket in a temporary
// folder: no TCP port, no browsing. The machine's own CUPS, if any, is never touched;
// programs reach the private one through CUPS_SERVER (see `clientEnv`).
import { execFile, spawn } from 'node:child_process';
import {
  chmodSync,
  chownSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { eventually } from './shell_harness.mjs';

const run = promisify(execFile);

const MISSING_TOOLS =
  'the private CUPS scheduler needs cupsd (Debian package cups-daemon) and lpadmin / lpstat ' +
  '(cups-client), both in scripts/debian-packages.txt: run scripts/bootstrap.sh';

function lpGroupId() {
  const entry = readFileSync('/etc/group', 'utf8')
    .split('\n')
    .find((line) => line.startsWith('lp:'));
  if (entry === undefined) {
    throw new Error(
      'there is no group lp for the CUPS scheduler to run as (it refuses to run as root)',
    );
  }
  return Number(entry.split(':')[2]);
}

function tail(path) {
  return existsSync(path) ? readFileSync(path, 'utf8').slice(-3000) : '(none)';
}

/**
 * Starts cupsd with one raw queue per entry of `queues` (name -> device URI, such as
 * socket://127.0.0.1:PORT for a printer on loopback). Raw queues hand the job's bytes to
 * the device unchanged.
 */
export async function startPrivateCups(queues) {
  if (process.getuid() !== 0)
    throw new Error('starting a CUPS scheduler needs root (it drops to user lp itself)');
  const gid = lpGroupId();
  const dir = mkdtempSync(join(tmpdir(), 'kovrin-cups-'));
  const socket = join(dir, 'cups.sock');
  // The scheduler runs as lp and must reach and write every folder it uses.
  for (const sub of ['', 'spool', 'cache', 'state', 'tmp', 'log']) {
    mkdirSync(join(dir, sub), { recursive: true });
    chownSync(join(dir, sub), 0, gid);
    chmodSync(join(dir, sub), 0o770);
  }
  writeFileSync(
    join(dir, 'cupsd.conf'),
    [
      `Listen ${socket}`,
      'Browsing No',
      'BrowseLocalProtocols none',
      'DefaultShared No',
      'WebInterface No',
      'LogLevel warn',
      'DefaultAuthType None',
      '<Location />',
      '  Order allow,deny',
      '  Allow all',
      '</Location>',
      '',
    ].join('\n'),
  );
  writeFileSync(
    join(dir, 'cups-files.conf'),
    [
      'User lp',
      'Group lp',
      'SystemGroup root',
      `ServerRoot ${dir}`,
      `RequestRoot ${dir}/spool`,
      `CacheDir ${dir}/cache`,
      `StateDir ${dir}/state`,
      `TempDir ${dir}/tmp`,
      `ErrorLog ${dir}/log/error_log`,
      `AccessLog ${dir}/log/access_log`,
      `PageLog ${dir}/log/page_log`,
      '',
    ].join('\n'),
  );

  // libcups looks unknown printers up through DNS-SD over the system bus; with no bus
  // there, the look-up ends locally instead of going out as multicast.
  const clientEnv = {
    CUPS_SERVER: socket,
    DBUS_SYSTEM_BUS_ADDRESS: `unix:path=${join(dir, 'no-system-bus')}`,
  };
  const env = { ...process.env, ...clientEnv };
  let output = '';
  const cupsd = spawn(
    'cupsd',
    ['-f', '-c', join(dir, 'cupsd.conf'), '-s', join(dir, 'cups-files.conf')],
    {
      env,
      stdio: ['ignore', 'pipe', 'pipe'],
    },
  );
  cupsd.stdout.on('data', (chunk) => (output += chunk));
  cupsd.stderr.on('data', (chunk) => (output += chunk));
  const spawned = new Promise((resolveSpawn, reject) => {
    cupsd.once('spawn', resolveSpawn);
    cupsd.once('error', (error) =>
      reject(
        new Error(
          error.code === 'ENOENT' ? MISSING_TOOLS : `cupsd could not be started: ${error.message}`,
        ),
      ),
    );
  });
  const diagnostics = () =>
    `\n--- cupsd output ---\n${output}\n--- error_log ---\n${tail(join(dir, 'log', 'error_log'))}`;
  const lp = async (program, args) => {
    try {
      return (await run(program, ['-h', socket, ...args], { env, timeout: 10000 })).stdout;
    } catch (error) {
      if (error.code === 'ENOENT') throw new Error(MISSING_TOOLS);
      throw new Error(
        `${program} ${args.join(' ')} failed: ${error.stderr || error.message}${diagnostics()}`,
      );
    }
  };
  const stop = async () => {
    if (cupsd.pid !== undefined && cupsd.exitCode === null && cupsd.signalCode === null) {
      const done = new Promise((resolveExit) => cupsd.once('exit', resolveExit));
      cupsd.kill('SIGTERM');
      await done;
    }
    rmSync(dir, { recursive: true, force: true });
  };

  try {
    await spawned;
    await eventually(
      () => existsSync(socket) || cupsd.exitCode !== null,
      10000,
      `cupsd to open ${socket}${diagnostics()}`,
    );
    if (cupsd.exitCode !== null)
      throw new Error(`cupsd exited (${cupsd.exitCode})${diagnostics()}`);
    await eventually(
      async () => {
        const status = await lp('lpstat', ['-r']).catch((error) => {
          if (error.message === MISSING_TOOLS) throw error;
          return '';
        });
        return status.includes('scheduler is running');
      },
      10000,
      `cupsd to answer${diagnostics()}`,
    );
    for (const [name, deviceUri] of Object.entries(queues)) {
      // abort-job: a job the printer does not take fails at once instead of being retried.
      await lp('lpadmin', [
        '-p',
        name,
        '-E',
        '-v',
        deviceUri,
        '-m',
        'raw',
        '-o',
        'printer-error-policy=abort-job',
      ]);
    }
  } catch (error) {
    await stop();
    throw error;
  }
  return { socket, clientEnv, diagnostics, stop };
}
