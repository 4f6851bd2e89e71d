// Runs the browser tests (*.e2e.test.mjs) against the gallery and the console, served on
// loopback.
// Extra arguments go to `node --test`, e.g. --test-name-pattern.
import { spawn } from 'node:child_process';
import { readdir } from 'node:fs/promises';
import { join } from 'node:path';
import process from 'node:process';
import { consoleRoot, serveGallery } from './gallery-server.mjs';

const testDir = join(consoleRoot, 'ui-tests');

function runTests(files, { url, consoleUrl }) {
  return new Promise((resolveRun) => {
    const child = spawn(
      process.execPath,
      ['--test', '--test-concurrency=1', ...process.argv.slice(2), ...files],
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

const files = (await readdir(testDir))
  .filter((name) => name.endsWith('.e2e.test.mjs'))
  .sort()
  .map((name) => join(testDir, name));

const gallery = await serveGallery();
const exitCode = await runTests(files, gallery).finally(() => gallery.close());
process.exit(exitCode);
