// Product import of a large supplier sheet in Chromium, on the console's own import
// modules (served by the console's Vite): a CSV of 5,000 rows (1,000 products of five
// rows each, quoted multi-line descriptions, the sample file's 42 columns). Each figure
// stands beside a floor measured in the same run:
//   (a) loadCSV (read in slices, map, check every row)   vs JSON.parse of the same cells
//       as a JSON array of arrays (the least any reading of the data costs);
//   (b) its parts: reading the CSV in slices, and checking every row in slices;
//   (c) checking every row again after one mapping change   vs the same floor;
//   (d) the longest main-thread task while loadCSV runs (PerformanceObserver "longtask",
//       which reports tasks of 50 ms and more; 0 when there was none) and the longest gap
//       a 0 ms timer saw           vs one frame (16.7 ms), and vs the same reading and
//       checking without slices (one Papa.parse of the whole text, then every row checked,
//       in one task: what the page would be blocked for), whose own long task is printed.
// A warm-up reading comes first in each page, so no figure carries the code's first compile.
// Prints medians of this one run.
// Environment: RUNS (default 5), PRODUCTS (default 1000), ROWS_PER_PRODUCT (default 5),
// KOVRIN_CHROMIUM.
/* global window, PerformanceObserver, setTimeout -- page.evaluate callbacks run in the browser */
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { launchChromium } from '../console/ui-tests/browser.mjs';

const repo = dirname(dirname(fileURLToPath(import.meta.url)));
const consoleDir = join(repo, 'console');
const runs = Number(process.env.RUNS ?? 5);
const products = Number(process.env.PRODUCTS ?? 1000);
const rowsPerProduct = Number(process.env.ROWS_PER_PRODUCT ?? 5);
const FRAME_MS = 1000 / 60;
const PAGE = '/product-import-bench.html';

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => `${value.toFixed(1)} ms`;
const ratio = (value, floor) => `ratio ${(value / floor).toFixed(2)}`;

const SIZES = ['Small', 'Medium', 'Large', 'XL', 'XXL', '3XL', '4XL'];

/**
 * The sheet's cells, in the columns of the import's own sample file: a product row, then
 * continuation rows with only their own values.
 */
function sheetCells(headings) {
  const rows = [headings];
  for (let p = 0; p < products; p++) {
    const handle = `bench-shirt-${p}`;
    for (let v = 0; v < rowsPerProduct; v++) {
      const cell = Object.fromEntries(headings.map((heading) => [heading, '']));
      Object.assign(cell, {
        Handle: handle,
        SKU: `BS-${p}-${v}`,
        Barcode: String(6160000000000 + p * 10 + v),
        'Option1 Value': SIZES[v % SIZES.length],
        Price: String(1000 + v * 50),
        'Cost Price': String(600 + v * 20),
        Stock: String((p + v) % 40),
        'Weight (grams)': String(180 + v * 5),
      });
      if (v === 0) {
        Object.assign(cell, {
          Title: `Bench shirt ${p}, cotton`,
          Description: `<p>Soft cotton shirt number ${p}.</p>\n<p>Wash cold, "inside out".</p>`,
          'Short Description': 'Soft everyday shirt',
          'Brand Name': 'Bench Basics',
          Tags: 'clothing, shirt, cotton',
          Condition: 'new',
          Status: 'active',
          'Barcode Type': 'EAN',
          'Option1 Name': 'Size',
          Currency: 'KES',
          'Tax Inclusive': 'true',
          'Low Stock Alert': '5',
          'Free Shipping': 'no',
          'Ships From': 'Nairobi',
          'SEO Title': `Bench shirt ${p}`,
          'SEO Description': 'A soft cotton shirt, for every day.',
        });
      }
      rows.push(headings.map((heading) => cell[heading]));
    }
  }
  return rows;
}

const quoted = (text) => `"${text.replaceAll('"', '""')}"`;

/** The console's Vite on loopback, with a blank page for the modules to load into. */
async function startVite() {
  const require = createRequire(join(consoleDir, 'package.json'));
  const { createServer } = await import(pathToFileURL(require.resolve('vite')).href);
  const server = await createServer({
    root: consoleDir,
    configFile: false,
    logLevel: 'silent',
    optimizeDeps: { include: ['papaparse', 'zustand'] },
    server: {
      host: '127.0.0.1',
      port: 0,
      strictPort: false,
      hmr: false,
      ws: false,
    },
    plugins: [
      {
        name: 'product-import-bench-page',
        configureServer(dev) {
          dev.middlewares.use(PAGE, (_request, response) => {
            response.setHeader('Content-Type', 'text/html');
            response.end(
              '<!doctype html><html><head><title>bench</title></head><body></body></html>',
            );
          });
        },
      },
    ],
  });
  await server.listen();
  const address = server.httpServer.address();
  return { server, origin: `http://127.0.0.1:${address.port}` };
}

/** One run in the page: every figure of one loadCSV of `csv`, and of its floors. */
function measureInPage({ csv, json }) {
  return (async () => {
    const store = await import('/catalogue/import/importStore.ts');
    const { readCsvTable } = await import('/catalogue/import/csvTable.ts');
    const { checkRows, validateTable } = await import('/catalogue/import/importValidation.ts');
    const { autoMap } = await import('/catalogue/import/columnMapping.ts');
    const { groupRows } = await import('/catalogue/import/importRows.ts');
    const now = () => window.performance.now();

    const longTasksDuring = async (work) => {
      const seen = [];
      const observer = new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) seen.push(entry.duration);
      });
      observer.observe({ type: 'longtask' });
      await work();
      // Long-task entries are delivered after the task: give them a turn to arrive.
      await new Promise((resolve) => setTimeout(resolve, 50));
      observer.disconnect();
      return seen.length === 0 ? 0 : Math.max(...seen);
    };

    // A warm-up, untimed, so that no figure carries the first compile of the code.
    {
      const table = await readCsvTable(csv);
      const mapping = autoMap(table.headers);
      await validateTable(table, mapping, groupRows(table, mapping));
    }

    let started = now();
    JSON.parse(json);
    const jsonParse = now() - started;

    // The same reading without slices: one Papa.parse of the whole text, then every row
    // checked, all in one task.
    let oneShot = 0;
    const oneShotTask = await longTasksDuring(() => {
      started = now();
      const parsed = window.Papa.parse(csv.replace(/\r\n?/g, '\n'), {
        delimiter: ',',
        newline: '\n',
        skipEmptyLines: 'greedy',
      });
      const [headers, ...rows] = parsed.data.map((row) => row.map((cell) => cell.trim()));
      const whole = { headers, rows };
      const wholeMapping = autoMap(headers);
      checkRows(whole, wholeMapping, groupRows(whole, wholeMapping), 0, rows.length, []);
      oneShot = now() - started;
    });

    started = now();
    const table = await readCsvTable(csv);
    const read = now() - started;
    const mapping = autoMap(table.headers);
    const groups = groupRows(table, mapping);
    started = now();
    await validateTable(table, mapping, groups);
    const check = now() - started;

    store.reset();
    const longTasks = [];
    const observer = new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) longTasks.push(entry.duration);
    });
    observer.observe({ type: 'longtask' });
    let longestGap = 0;
    let ticking = true;
    let last = now();
    const tick = () => {
      const at = now();
      longestGap = Math.max(longestGap, at - last);
      last = at;
      if (ticking) setTimeout(tick, 0);
    };
    setTimeout(tick, 0);
    let load = 0;
    const longestTask = await longTasksDuring(async () => {
      started = now();
      await store.loadCSV(csv, 'bench.csv');
      load = now() - started;
      ticking = false;
    });
    const errors = store.useImportStore.getState().errors.length;
    const productCount = store.useImportStore.getState().groups.groups.length;

    started = now();
    await store.setMapping('cost_price', null);
    const recheck = now() - started;
    store.reset();
    return {
      jsonParse,
      oneShot,
      oneShotTask,
      read,
      check,
      load,
      recheck,
      longestTask,
      longestGap,
      rows: table.rows.length,
      errors,
      productCount,
    };
  })();
}

const { server, origin } = await startVite();
const { SAMPLE_HEADINGS } = await server.ssrLoadModule('/catalogue/import/importFiles.ts');
const cells = sheetCells([...SAMPLE_HEADINGS]);
const csv = cells.map((row) => row.map(quoted).join(',')).join('\r\n');
const json = JSON.stringify(cells);
console.log(
  `sheet: ${cells.length - 1} rows (${products} products), ${(csv.length / 1e6).toFixed(2)} MB of CSV, ${SAMPLE_HEADINGS.length} columns`,
);

const browser = await launchChromium({
  args: ['--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1'],
});
try {
  const figures = [];
  for (let run = 0; run < runs; run++) {
    // A fresh page per run, so one run's garbage is not collected during the next.
    const page = await browser.newPage();
    await page.goto(`${origin}${PAGE}`);
    await page.addScriptTag({
      path: createRequire(join(consoleDir, 'package.json')).resolve('papaparse/papaparse.min.js'),
    });
    const figure = await page.evaluate(measureInPage, { csv, json });
    if (
      figure.rows !== cells.length - 1 ||
      figure.errors !== 0 ||
      figure.productCount !== products
    ) {
      throw new Error(`the sheet did not read back whole: ${JSON.stringify(figure)}`);
    }
    figures.push(figure);
    await page.close();
  }
  const of = (field) => median(figures.map((figure) => figure[field]));
  const floor = of('jsonParse');
  console.log(`floor: JSON.parse of the same cells                ${ms(floor)}`);
  console.log(
    `(a) loadCSV (read, map, check)                     ${ms(of('load'))}  ${ratio(of('load'), floor)}`,
  );
  console.log(
    `(b) reading the CSV in slices                      ${ms(of('read'))}  ${ratio(of('read'), floor)}`,
  );
  console.log(
    `    checking every row in slices                   ${ms(of('check'))}  ${ratio(of('check'), floor)}`,
  );
  console.log(
    `(c) checking again after a mapping change          ${ms(of('recheck'))}  ${ratio(of('recheck'), floor)}`,
  );
  console.log(
    `    the same without slices, in one task           ${ms(of('oneShot'))}  (the long task it made: ${ms(of('oneShotTask'))})`,
  );
  console.log(
    `(d) longest task during loadCSV (0: none >= 50 ms) ${ms(of('longestTask'))}  ${ratio(of('longestTask'), FRAME_MS)} of a frame`,
  );
  console.log(
    `    longest gap a 0 ms timer saw                   ${ms(of('longestGap'))}  ${ratio(of('longestGap'), FRAME_MS)} of a frame, ${ratio(of('longestGap'), of('oneShot'))} of the task without slices`,
  );
  console.log(`(${runs} runs, medians)`);
} finally {
  await browser.close();
  await server.close();
}
