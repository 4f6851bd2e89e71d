// Printing from the real shell: the console's hidden print frame, the page itself, and
// the system print dialog, one print at a time.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';
import { acceptDialogs, closeDialogs, eventually, launchShell, startDisplay, startTrayHost, visibleWindows } from './shell_harness.mjs';

const run = promisify(execFile);

// A receipt as the console prints it: a whole document on an 80 mm roll page.
const RECEIPT = `<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Receipt</title>
<style>
  @page receipt { size: 80mm 120mm; margin: 0; }
  body { page: receipt; margin: 0; font-family: sans-serif; }
  .sheet { width: 80mm; padding: 4mm; box-sizing: border-box; }
</style></head>
<body><div class="sheet"><h1 style="font-size: 12pt">RECEIPT TEST-123</h1>
<div class="notice" style="display: flex; gap: 8px"></div>
<p id="total">Total KES 1,234.00</p></div>
<script>document.querySelector('.sheet').insertAdjacentHTML('beforeend', '<p>Served by SCRIPT-OK</p>');</script>
</body></html>`;

const OLD_RECEIPT = '<!DOCTYPE html><html><body><h1>RECEIPT OLD-001</h1></body></html>';

/** Page script: a print frame the way the console makes one, holding `html`; resolves once loaded. */
function addPrintFrame(html) {
  return `new Promise((resolve) => {
    const frame = document.createElement('iframe');
    frame.setAttribute('data-kovrin-print-frame', '');
    frame.setAttribute('style', 'position: fixed; right: 0; bottom: 0; width: 0; height: 0; border: 0; visibility: hidden;');
    frame.addEventListener('load', () => resolve(true), { once: true });
    frame.srcdoc = ${JSON.stringify(html)};
    document.body.appendChild(frame);
  })`;
}

const printNewestFrame = `(() => {
  const frames = document.querySelectorAll('iframe[data-kovrin-print-frame]');
  const frame = frames[frames.length - 1];
  frame.contentWindow.focus();
  frame.contentWindow.print();
  return true;
})()`;

async function pdfText(path) {
  return (await run('pdftotext', ['-layout', path, '-'])).stdout;
}

/** Page sizes in points, one per page, from pdfinfo. */
async function pdfPageSizes(path) {
  const { stdout } = await run('pdfinfo', ['-f', '1', '-l', '99', path]);
  return [...stdout.matchAll(/^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts/gm)].map((m) => [Number(m[1]), Number(m[2])]);
}

const MM = 72 / 25.4;

describe('printing with --print-to-pdf', () => {
  let display;
  let shell;
  let workDir;
  let printDir;
  let screenHeading;

  before(async () => {
    display = await startDisplay();
    workDir = mkdtempSync(join(tmpdir(), 'kovrin-prints-'));
    // Not there yet: the shell creates it.
    printDir = join(workDir, 'prints', 'today');
    shell = await launchShell({ display: display.display, args: ['--print-to-pdf', printDir] });
    // Text that only the console's own screen carries.
    await shell.session.evaluate(
      `document.body.insertAdjacentHTML('beforeend', '<p id="screen-marker">CONSOLE SCREEN 4711</p>'), true`,
    );
    await shell.session.waitFor(`document.querySelector('h1, h2')?.innerText.trim()`);
    screenHeading = await shell.session.evaluate(
      `document.querySelector('h1, h2').innerText.trim().split('\\n')[0]`,
    );
  });

  after(async () => {
    await shell?.stop();
    await display?.stop();
    if (workDir) rmSync(workDir, { recursive: true, force: true });
  });

  const printFile = (n) => join(printDir, `print-${String(n).padStart(4, '0')}.pdf`);

  test('the newest print frame prints its receipt, not the console screen', async () => {
    assert.ok(existsSync(printDir), `the shell did not create ${printDir}`);
    await shell.session.evaluate(addPrintFrame(OLD_RECEIPT));
    await shell.session.evaluate(addPrintFrame(RECEIPT));
    await shell.session.evaluate(printNewestFrame);
    await eventually(() => existsSync(printFile(1)), 30000, 'print-0001.pdf');

    const text = await pdfText(printFile(1));
    assert.match(text, /TEST-123/);
    assert.match(text, /KES 1,234\.00/);
    // As the frame showed it: its script's line once, not once more from a second run.
    assert.equal(text.split('SCRIPT-OK').length - 1, 1, text);
    assert.doesNotMatch(text, /OLD-001/);
    assert.doesNotMatch(text, /CONSOLE SCREEN 4711/);
    assert.ok(!text.includes(screenHeading), `the console's heading "${screenHeading}" was printed`);
    // The document's own page: 80 mm wide roll paper, not A4.
    const [[width, height]] = await pdfPageSizes(printFile(1));
    assert.ok(Math.abs(width - 80 * MM) < 1.5, `page width ${width} pt is not 80 mm`);
    assert.ok(Math.abs(height - 120 * MM) < 1.5, `page height ${height} pt is not 120 mm`);
    assert.match(shell.log(), new RegExp(`wrote ${printFile(1)}`));
  });

  test('without a print frame print() prints the page itself', async () => {
    await shell.session.evaluate(
      `document.querySelectorAll('iframe[data-kovrin-print-frame]').forEach((f) => f.remove()), true`,
    );
    await shell.session.evaluate('window.print(), true');
    await eventually(() => existsSync(printFile(2)), 30000, 'print-0002.pdf');
    const text = await pdfText(printFile(2));
    assert.match(text, /CONSOLE SCREEN 4711/);
    assert.ok(text.includes(screenHeading), `the console's heading "${screenHeading}" is missing`);
    assert.doesNotMatch(text, /TEST-123/);
    assert.deepEqual(
      readdirSync(printDir).sort(),
      ['print-0001.pdf', 'print-0002.pdf'],
      'one file per print, nothing else',
    );
  });
});

describe('printing into a folder that cannot be written', () => {
  let display;
  let shell;
  let workDir;

  before(async () => {
    display = await startDisplay();
    workDir = mkdtempSync(join(tmpdir(), 'kovrin-prints-'));
  });

  after(async () => {
    await shell?.stop();
    await display?.stop();
    rmSync(workDir, { recursive: true, force: true });
  });

  test('the error names the folder, at start-up and for each print', async () => {
    const blocker = join(workDir, 'a-file');
    await run('sh', ['-c', `printf keep > "${blocker}"`]);
    const printDir = join(blocker, 'prints');
    shell = await launchShell({ display: display.display, args: ['--print-to-pdf', printDir] });
    const message = `cannot write prints to ${printDir}: the folder cannot be created`;
    await eventually(() => shell.log().includes(message), 10000, 'the start-up error');
    await shell.session.evaluate('window.print(), true');
    await eventually(() => shell.log().split(message).length === 3, 30000, 'the error of the print');
    assert.ok(shell.alive());
  });
});

describe('printing through the system print dialog', () => {
  let display;
  let tray;
  let shell;
  let home;

  before(async () => {
    display = await startDisplay();
    tray = await startTrayHost(display.display);
    // No print server answers, so the dialog's choice is its "print to file" in HOME.
    home = mkdtempSync(join(tmpdir(), 'kovrin-home-'));
    shell = await launchShell({
      display: display.display,
      env: { HOME: home, CUPS_SERVER: join(home, 'no-cups.sock') },
    });
  });

  after(async () => {
    await shell?.stop();
    await tray?.stop();
    await display?.stop();
    if (home) rmSync(home, { recursive: true, force: true });
  });

  test('print() opens the dialog; a second print while it is open is ignored', async () => {
    const pid = shell.child.pid;
    assert.equal(await visibleWindows(display.display, pid), 1);
    await shell.session.evaluate(addPrintFrame(RECEIPT));
    await shell.session.evaluate(printNewestFrame);
    await eventually(async () => (await visibleWindows(display.display, pid)) === 2, 30000, 'the print dialog');

    await shell.session.evaluate('window.print(), true');
    await eventually(() => /print is already in progress/.test(shell.log()), 10000, 'the ignored request');
    assert.equal(await visibleWindows(display.display, pid), 2, 'a second dialog opened');

    // Closing the dialog ends the print; the next request opens the dialog again.
    assert.equal(await closeDialogs(display.display, pid), 1);
    await eventually(() => /print dialog closed without printing/.test(shell.log()), 10000, 'the cancelled print');
    await eventually(async () => (await visibleWindows(display.display, pid)) === 1, 10000, 'the dialog closed');
    await shell.session.evaluate('window.print(), true');
    await eventually(async () => (await visibleWindows(display.display, pid)) === 2, 30000, 'the dialog again');
    await closeDialogs(display.display, pid);
    await eventually(async () => (await visibleWindows(display.display, pid)) === 1, 10000, 'the dialog closed');
  });

  test('accepting the dialog prints the receipt on its own 80 mm paper', async () => {
    const pid = shell.child.pid;
    await shell.session.evaluate(addPrintFrame(RECEIPT));
    await shell.session.evaluate(printNewestFrame);
    await eventually(async () => (await visibleWindows(display.display, pid)) === 2, 30000, 'the print dialog');
    assert.equal(await acceptDialogs(display.display, pid), 1);
    await eventually(() => /\[print\] sent to/.test(shell.log()), 30000, 'the print to finish');
    // The dialog prints pages as images, so only the paper can be checked here.
    const [[width, height]] = await pdfPageSizes(join(home, 'print.pdf'));
    assert.ok(Math.abs(width - 80 * MM) < 1.5, `page width ${width} pt is not 80 mm`);
    assert.ok(Math.abs(height - 120 * MM) < 1.5, `page height ${height} pt is not 120 mm`);
  });
});
