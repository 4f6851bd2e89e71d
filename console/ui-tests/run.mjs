// Runs the browser tests (*.e2e.test.mjs) against the gallery and the console, served on
// loopback.
// Arguments naming test files (ui-tests/pos-sale.e2e.test.mjs) run only those; other
// arguments go to `node --test`, e.g. --test-name-pattern.
import { spawn } from 'node:child_process';
import { readdir } from 'node:fs/promises';
import { availableParallelism } from 'node:os';
import { basename, join } from 'node:path';
import process from 'node:process';
import { consoleRoot, serveGallery } from './gallery-server.mjs';

const testDir = join(consoleRoot, 'ui-tests');

/**
 * Test files run side by side, each in its own process with its own browser and backend:
 * one worker per core, at least two (most of a file's time is spent waiting on the page),
 * at most four. KOVRIN_UI_TEST_WORKERS sets the number.
 */
function workerCount() {
  const chosen = Number(process.env.KOVRIN_UI_TEST_WORKERS);
  if (Number.isInteger(chosen) && chosen > 0) return chosen;
  return Math.min(4, Math.max(2, availableParallelism()));
}

function runTests(files, { url, consoleUrl }) {
  return new Promise((resolveRun) => {
    const child = spawn(
      process.execPath,
      ['--test', `--test-concurrency=${workerCount()}`, ...testOptions, ...files],
      {
        cwd: consoleRoot,
        stdio: 'inherit',
        env: { ...process.env, KOVRIN_GALLERY_URL: url, KOVRIN_CONSOLE_URL: consoleUrl },
      },
    );
    child.on('exit', (code) => {
      resolveRun(code ?? 1);
    });
  });
}

const isTestFile = (argument) => argument.endsWith('.e2e.test.mjs');
const chosen = process.argv.slice(2).filter(isTestFile);
const testOptions = process.argv.slice(2).filter((argument) => !isTestFile(argument));
const files =
  chosen.length > 0
    ? chosen.map((name) => join(testDir, basename(name)))
    : (await readdir(testDir))
        .filter((name) => name.endsWith('.e2e.test.mjs'))
        .sort()
        .map((name) => join(testDir, name));

const gallery = await serveGallery();
const exitCode = await runTests(files, gallery).finally(() => gallery.close());
process.exit(exitCode);
