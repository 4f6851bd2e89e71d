/**
 * The printed page sizes of documents, as Debian's Chromium prints them to PDF with the
 * page size the document asks for, read back with poppler's pdfinfo. No request leaves
 * the browser: the web-font style sheet is refused and the system fonts print.
 */
import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { env } from 'node:process';
import { chromium, type Browser } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { receiptPrintDocument } from '../receiptDialog';
import { TEMPLATES } from './documentTypes';
import { renderManifest, renderOrder, renderTemplate } from './render';
import { ORDER, SELLER } from './testDocuments';
import { wrapDocument } from './wrapDocument';

/** Points per millimetre: 72 to the inch, 25.4 mm to the inch. */
const PT_PER_MM = 72 / 25.4;
const A4 = { width: 595, height: 842 };
const LETTER = { width: 612, height: 792 };

interface PageSize {
  width: number;
  height: number;
}

let browser: Browser;
let directory: string;

/** The size of every page of the PDF, in points, as pdfinfo reports them. */
function pdfPageSizes(path: string): Promise<PageSize[]> {
  return new Promise((resolve, reject) => {
    const child = spawn('pdfinfo', ['-f', '1', '-l', '1000', path], {
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let output = '';
    child.stdout.setEncoding('utf8');
    child.stderr.setEncoding('utf8');
    child.stdout.on('data', (chunk) => (output += chunk));
    child.stderr.on('data', (chunk) => (output += chunk));
    child.on('error', (error) => {
      reject(new Error(`pdfinfo could not run (poppler-utils installed?): ${error.message}`));
    });
    child.on('exit', (code) => {
      if (code !== 0) {
        reject(new Error(`pdfinfo ${path} ended with ${String(code)}: ${output}`));
        return;
      }
      resolve(
        [...output.matchAll(/^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts/gm)].map((match) => ({
          width: Number(match[1]),
          height: Number(match[2]),
        })),
      );
    });
  });
}

let printed = 0;

/** Prints the document to a PDF as Chromium's print preview would, and measures its pages. */
async function printToPdf(
  html: string,
  paper: { width?: string; height?: string } = {},
): Promise<PageSize[]> {
  const page = await browser.newPage();
  try {
    await page.route('**/*', (route) => route.abort());
    await page.setContent(html);
    printed += 1;
    const path = join(directory, `document-${printed}.pdf`);
    await page.pdf({ path, preferCSSPageSize: true, ...paper });
    return await pdfPageSizes(path);
  } finally {
    await page.close();
  }
}

function expectPages(pages: PageSize[], size: PageSize, count: number): void {
  expect(pages).toHaveLength(count);
  for (const page of pages) {
    expect(Math.abs(page.width - size.width), `width ${page.width}`).toBeLessThanOrEqual(1);
    expect(Math.abs(page.height - size.height), `height ${page.height}`).toBeLessThanOrEqual(1);
  }
}

beforeAll(async () => {
  directory = await mkdtemp(join(tmpdir(), 'kovrin-pdf-'));
  browser = await chromium.launch({
    executablePath: env.KOVRIN_CHROMIUM ?? '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking'],
  });
}, 60_000);

afterAll(async () => {
  await browser.close();
  await rm(directory, { recursive: true, force: true });
});

describe('printed page sizes', { timeout: 120_000 }, () => {
  it('prints each of the seven document types on A4, one page per sheet', async () => {
    const sheets = TEMPLATES.map(({ key }) =>
      key === 'deliveryManifest'
        ? renderManifest([ORDER, ORDER], SELLER)
        : renderTemplate(key, ORDER, SELLER, { branding: { paper_size: 'a4' } }),
    );
    expectPages(await printToPdf(wrapDocument(sheets, 'All documents')), A4, 7);
  });

  it('prints US Letter sheets on Letter pages, even after an A4 sheet', async () => {
    const letter = renderTemplate('invoice', ORDER, SELLER, { branding: { paper_size: 'letter' } });
    expectPages(await printToPdf(wrapDocument([letter, letter], 'Letter')), LETTER, 2);
    const mixed = await printToPdf(
      wrapDocument([renderOrder('invoice', ORDER, SELLER), letter], 'Mixed'),
    );
    expectPages(mixed.slice(0, 1), A4, 1);
    expectPages(mixed.slice(1), LETTER, 1);
  });

  // A receipt page names no size: the roll chosen in the dialog gives the page, so a long
  // receipt is never cut into fixed-length pages by the document itself.
  it.each<[string, number, number | null, boolean, number]>([
    ['a built-in receipt on a 58 mm roll', 58, null, false, 1],
    ['a built-in receipt on an 80 mm roll', 80, null, false, 1],
    ['the till receipt for 58 mm paper, on a 58 mm roll', 58, 58, false, 1],
    ['the till receipt with its merchant copy, on an 80 mm roll', 80, 80, true, 2],
  ])('prints %s', async (_label, rollMm, tillPaper, merchantCopy, pages) => {
    const receipt = renderOrder('receipt', ORDER, SELLER);
    const html =
      tillPaper === null
        ? wrapDocument([receipt], 'Receipt')
        : wrapDocument([receiptPrintDocument(receipt, tillPaper, merchantCopy)], 'Receipt');
    const roll = { width: rollMm * PT_PER_MM, height: 300 * PT_PER_MM };
    expectPages(await printToPdf(html, { width: `${rollMm}mm`, height: '300mm' }), roll, pages);
  });
});
