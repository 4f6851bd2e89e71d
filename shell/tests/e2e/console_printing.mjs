// The console's receipt print routine as one script for the shell's page. The till
// screen that runs it after a sale is not in the packaged console yet, so the test
// bundles the console's own modules (with the console's Vite and its production target)
// and evaluates them in the page, where they use the page's real bridge and storage.
import { existsSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const consoleRoot = resolve(here, '../../../console');
export const RECEIPT_ROUTINE_GLOBAL = 'kovrinReceiptRoutine';

/** Script text defining `kovrinReceiptRoutine.printReceiptWithStoredProfile(sale, store)`. */
export async function receiptRoutineScript() {
  const viteEntry = join(consoleRoot, 'node_modules/vite/dist/node/index.js');
  if (!existsSync(viteEntry)) {
    throw new Error(
      `the console's packages are not installed (no ${viteEntry}): run \`npm ci\` in console/`,
    );
  }
  const { build } = await import(pathToFileURL(viteEntry).href);
  const output = await build({
    configFile: false,
    root: consoleRoot,
    logLevel: 'warn',
    mode: 'production',
    define: { 'process.env.NODE_ENV': '"production"' },
    build: {
      write: false,
      emptyOutDir: false,
      minify: false,
      // The shell's Chromium, as for the packaged console.
      target: 'chrome102',
      lib: {
        entry: join(here, 'receipt_routine.page.js'),
        formats: ['iife'],
        name: RECEIPT_ROUTINE_GLOBAL,
        fileName: 'receipt-routine',
      },
    },
  });
  const [result] = Array.isArray(output) ? output : [output];
  return result.output[0].code;
}
