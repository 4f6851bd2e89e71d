// Builds the storage harness page into a temporary folder and serves it on loopback, for
// the drivers in bench/. The product build never sees it: its only input is index.html.
import { mkdtemp, rm } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build, preview } from 'vite';

const consoleRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..');

/** A port the kernel just handed out on loopback. */
function freePort() {
  return new Promise((resolvePort, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const address = probe.address();
      probe.close(() => {
        if (address === null || typeof address === 'string') reject(new Error('No port'));
        else resolvePort(address.port);
      });
    });
  });
}

/**
 * Builds bench-harness.html with the console's production settings and serves it with
 * `vite preview`. Resolves with the page's `url`, its `origin` (which the backend must
 * allow) and `close`, which stops the server and removes the build.
 */
export async function serveHarness() {
  const outDir = await mkdtemp(join(tmpdir(), 'kovrin-harness-'));
  try {
    await build({
      root: consoleRoot,
      logLevel: 'warn',
      build: {
        outDir,
        emptyOutDir: true,
        rollupOptions: { input: { harness: resolve(consoleRoot, 'bench-harness.html') } },
      },
    });
    const port = await freePort();
    const server = await preview({
      root: consoleRoot,
      logLevel: 'warn',
      build: { outDir },
      preview: { host: '127.0.0.1', port, strictPort: true, open: false },
    });
    const origin = `http://127.0.0.1:${port}`;
    return {
      url: `${origin}/bench-harness.html`,
      origin,
      close: async () => {
        await server.close();
        await rm(outDir, { recursive: true, force: true });
      },
    };
  } catch (error) {
    await rm(outDir, { recursive: true, force: true });
    throw error;
  }
}
