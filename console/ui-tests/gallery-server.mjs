// Builds the component gallery into a temporary folder and serves it on loopback.
import { mkdtemp, rm } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build, preview } from 'vite';

export const consoleRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..');

/** A port the kernel just handed out on loopback, so parallel runs do not collide. */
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
 * Builds the gallery with the production settings (chrome102 target) as its own entry,
 * so the product build never contains it, together with the console itself, and serves
 * both with `vite preview` (which answers the console's routes with index.html).
 * Returns the gallery's URL, the console's, and a `close` that stops the server and
 * removes the build.
 */
export async function serveGallery() {
  const outDir = await mkdtemp(join(tmpdir(), 'kovrin-gallery-'));
  try {
    await build({
      root: consoleRoot,
      logLevel: 'warn',
      build: {
        outDir,
        emptyOutDir: true,
        rollupOptions: {
          input: {
            gallery: resolve(consoleRoot, 'gallery.html'),
            console: resolve(consoleRoot, 'index.html'),
          },
        },
      },
    });
    const port = await freePort();
    const server = await preview({
      root: consoleRoot,
      logLevel: 'warn',
      build: { outDir },
      preview: { host: '127.0.0.1', port, strictPort: true, open: false },
    });
    return {
      url: `http://127.0.0.1:${port}/gallery.html`,
      consoleUrl: `http://127.0.0.1:${port}/`,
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
