/**
 * Prints a byte stream on the real printer simulator (`kovrin-printer-sim --file`) and
 * reads back what came out: its text rendering and its report of QR codes read from the
 * drawn paper, drawer kicks, cuts and every byte it did not understand.
 */
import { spawn } from 'node:child_process';
import { constants } from 'node:fs';
import { access, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { env } from 'node:process';
import { fileURLToPath } from 'node:url';
import { isRecord } from '../../core/json';

export interface SimulatorComplaint {
  offset: number;
  bytes: string;
  message: string;
}

/** One printed job as the simulator saw it. */
export interface SimulatedJob {
  /** The text rendering, one row per printed line, event or complaint. */
  text: string;
  /** Each QR symbol as read back from the picture; null when it did not scan. */
  qrDecoded: (string | null)[];
  /** The dot size of each printed QR symbol's modules. */
  qrModuleSizes: number[];
  drawerKicked: boolean;
  /** Lines printed before each cut. */
  cuts: number[];
  complaints: SimulatorComplaint[];
}

/** KOVRIN_PRINTER_SIM_BINARY, else the build's binary beside the console folder. */
export function printerSimBinaryPath(): string {
  const given = env.KOVRIN_PRINTER_SIM_BINARY;
  if (given !== undefined && given !== '') return given;
  return fileURLToPath(new URL('../../../build/bin/kovrin-printer-sim', import.meta.url));
}

/** Fails with what to do when the simulator is not there: a golden test never skips. */
export async function requirePrinterSim(path: string = printerSimBinaryPath()): Promise<void> {
  try {
    await access(path, constants.X_OK);
  } catch {
    throw new Error(
      `kovrin-printer-sim is not built: no executable at ${path}. Build it first ` +
        '(`make test` does, or `cmake --build build --target kovrin-printer-sim`), ' +
        'or set KOVRIN_PRINTER_SIM_BINARY to the binary.',
    );
  }
}

/** Runs the simulator to the end; a failure carries everything it printed. */
function run(binary: string, args: readonly string[]): Promise<void> {
  return new Promise((resolve, reject) => {
    const child = spawn(binary, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    let output = '';
    const collect = (chunk: string) => {
      output += chunk;
    };
    child.stdout.setEncoding('utf8');
    child.stderr.setEncoding('utf8');
    child.stdout.on('data', collect);
    child.stderr.on('data', collect);
    child.on('error', reject);
    child.on('exit', (code, signal) => {
      if (code === 0) resolve();
      else
        reject(
          new Error(`${binary} ${args.join(' ')} ended with ${String(signal ?? code)}:\n${output}`),
        );
    });
  });
}

const numbers = (value: unknown): number[] =>
  Array.isArray(value) ? value.filter((entry): entry is number => typeof entry === 'number') : [];

function readReport(text: string, json: unknown, where: string): SimulatedJob {
  if (
    !isRecord(json) ||
    !Array.isArray(json.qr_decoded) ||
    typeof json.drawer_kicked !== 'boolean' ||
    !Array.isArray(json.complaints)
  ) {
    throw new Error(`the simulator's report ${where} is not what it documents`);
  }
  return {
    text,
    qrDecoded: json.qr_decoded.map((entry) => (typeof entry === 'string' ? entry : null)),
    qrModuleSizes: (Array.isArray(json.lines) ? json.lines : [])
      .filter(isRecord)
      .filter((line) => typeof line.qr === 'string')
      .map((line) => (typeof line.module_size === 'number' ? line.module_size : -1)),
    drawerKicked: json.drawer_kicked,
    cuts: numbers(json.cuts),
    complaints: json.complaints.filter(isRecord).map((complaint) => ({
      offset: typeof complaint.offset === 'number' ? complaint.offset : -1,
      bytes: String(complaint.bytes),
      message: String(complaint.message),
    })),
  };
}

/** Prints the bytes as one job on paper of the given width and returns what came out. */
export async function printOnSimulator(
  bytes: Uint8Array,
  paperWidth: 58 | 80,
  binary: string = printerSimBinaryPath(),
): Promise<SimulatedJob> {
  await requirePrinterSim(binary);
  const directory = await mkdtemp(join(tmpdir(), 'kovrin-golden-'));
  try {
    const input = join(directory, 'receipt.bin');
    const out = join(directory, 'jobs');
    await writeFile(input, bytes);
    await run(binary, ['--file', input, '--width', String(paperWidth), '--out', out]);
    const reportPath = join(out, 'job-0001.json');
    const [text, report] = await Promise.all([
      readFile(join(out, 'job-0001.txt'), 'utf8'),
      readFile(reportPath, 'utf8'),
    ]);
    return readReport(text, JSON.parse(report) as unknown, reportPath);
  } finally {
    await rm(directory, { recursive: true, force: true });
  }
}
