// A sale's receipt from the real shell to a printer, once per way a till reaches one: a
// network printer, a Bluetooth printer's serial port, an installed printer (a raw CUPS
// queue), and the print dialog when the printer cannot be reached. The printers are the
// virtual receipt printer; the profile is the one stored in the page, as the till keeps it.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { after, before, describe, test } from "node:test";
import { startLiveBackend } from "../../../console/ui-tests/live-backend.mjs";
import {
  RECEIPT_ROUTINE_GLOBAL,
  receiptRoutineScript,
} from "./console_printing.mjs";
import { startPrivateCups } from "./cups_sandbox.mjs";
import { startPrinterSim } from "./printer_sim.mjs";
import { startSerialLink } from "./serial_link.mjs";
import {
  eventually,
  freePort,
  launchShell,
  startDisplay,
} from "./shell_harness.mjs";

const run = promisify(execFile);

const QUEUE = "kovrin-receipts";
const CLIENT_UUID = "3f6c2a9e-7b41-4d0e-9a55-0c1d2e3f4a5b";
const STORE = {
  store_name: "Mama Mboga Fresh",
  phone: "0712 345 678",
  currency: "KES",
};

/** A till sale as the payment sheet completes it: 3 x 30 + 2 x 600 = 1,290. */
function sale(orderNumber, tender) {
  return {
    orderId: `order-${orderNumber}`,
    orderNumber,
    clientUuid: CLIENT_UUID,
    subtotal: 1290,
    discount: 0,
    total: 1290,
    lines: [
      { title: "Sukuma wiki bunch", quantity: 3, price: 30 },
      { title: "Maziwa Mala", variant_name: "500 ml", quantity: 2, price: 600 },
    ],
    tender,
    mpesaReceipt: tender === "mpesa" ? "SLK4H7Q2XZ" : null,
  };
}

/** The parts of a receipt that both its printer and its page rendering carry. */
function assertReceiptText(text, orderNumber) {
  for (const expected of [
    orderNumber,
    "Sukuma wiki bunch",
    "Maziwa Mala",
    "500 ml",
    "1,290",
  ]) {
    assert.ok(
      text.includes(expected),
      `"${expected}" is missing from the receipt:\n${text}`,
    );
  }
}

function assertPrintedReceipt({ text, report }, orderNumber) {
  assertReceiptText(text, orderNumber);
  assert.match(text, /^...\|TOTAL +KES 1,290\.00$/m);
  assert.deepEqual(
    report.complaints,
    [],
    "the printer did not understand every byte",
  );
  assert.equal(report.cuts.length, 1, "one cut at the end of the receipt");
  // The sale's receipt link as a QR code that scans back from the printed paper.
  assert.ok(
    report.qr_decoded.some(
      (url) => typeof url === "string" && url.endsWith(CLIENT_UUID),
    ),
    `no scannable QR with the sale's link: ${JSON.stringify(report.qr_decoded)}`,
  );
}

describe("receipts from the real shell, one per printer transport", () => {
  let display;
  let backend;
  let lanPrinter;
  let serialLink;
  let serialPrinter;
  let cupsPrinter;
  let cups;
  let shell;
  let workDir;
  let printDir;
  let routineScript;
  const printers = () => [lanPrinter, serialPrinter, cupsPrinter];

  /** Loads a console route afresh and puts the receipt routine into the page. */
  async function openConsole(path, readyText) {
    // The mark goes with the old document, so the wait below cannot see the old screen.
    await shell.session.evaluate(
      `window.leftByTest = true, setTimeout(() => location.assign(${JSON.stringify(`kovrin://app${path}`)}), 0), true`,
    );
    await eventually(
      () =>
        shell.session
          .evaluate(
            `!window.leftByTest && location.pathname === ${JSON.stringify(path)} && document.body.innerText.includes(${JSON.stringify(readyText)})`,
          )
          .catch(() => false),
      30000,
      `${path} showing "${readyText}"`,
    );
    await shell.session.evaluate(
      `${routineScript}; typeof ${RECEIPT_ROUTINE_GLOBAL}.printReceiptWithStoredProfile === 'function'`,
    );
  }

  const storeProfile = (profile) =>
    shell.session.evaluate(
      `localStorage.setItem('pos_printer_config', ${JSON.stringify(JSON.stringify(profile))}), true`,
    );

  const printReceipt = (orderNumber, tender) =>
    shell.session.evaluate(
      `${RECEIPT_ROUTINE_GLOBAL}.printReceiptWithStoredProfile(${JSON.stringify(sale(orderNumber, tender))}, ${JSON.stringify(STORE)})`,
      60000,
    );

  const jobCounts = () => printers().map((printer) => printer.jobCount());
  const pdfs = () => (existsSync(printDir) ? readdirSync(printDir).sort() : []);

  before(async () => {
    routineScript = await receiptRoutineScript();
    display = await startDisplay();
    backend = await startLiveBackend({ consoleOrigin: "kovrin://app" });
    lanPrinter = await startPrinterSim();
    serialLink = await startSerialLink();
    serialPrinter = await startPrinterSim({ serial: serialLink.printerEnd });
    cupsPrinter = await startPrinterSim();
    cups = await startPrivateCups({
      [QUEUE]: `socket://127.0.0.1:${cupsPrinter.port}`,
    });
    workDir = mkdtempSync(join(tmpdir(), "kovrin-receipts-"));
    printDir = join(workDir, "prints");
    shell = await launchShell({
      display: display.display,
      backendUrl: backend.apiBase,
      args: ["--print-to-pdf", printDir],
      env: cups.clientEnv,
    });
    // Signed in as a seller would be after the sign-in screen: the settings screen is
    // behind the session, the receipt routine is not.
    const { token, seller } = await backend.registerSeller({
      email: "receipts@kovrin.test",
      password: "Receipts-Test-2026!",
      storeName: STORE.store_name,
    });
    await shell.session.evaluate(
      `localStorage.setItem('auth_token', ${JSON.stringify(token)}), localStorage.setItem('seller_data', ${JSON.stringify(JSON.stringify(seller))}), true`,
    );
    await openConsole("/settings/printer", "Print test page");
  });

  after(async () => {
    await shell?.stop();
    await cups?.stop();
    for (const printer of [lanPrinter, serialPrinter, cupsPrinter])
      await printer?.stop();
    await serialLink?.stop();
    await backend?.close();
    await display?.stop();
    if (workDir) rmSync(workDir, { recursive: true, force: true });
  });

  const silentCases = [
    {
      transport: "lan",
      tender: "cash",
      profile: () => ({
        transport: "lan",
        host: "127.0.0.1",
        port: lanPrinter.port,
      }),
      printer: () => lanPrinter,
    },
    {
      transport: "bluetooth",
      tender: "card",
      profile: () => ({ transport: "bluetooth", comPort: serialLink.tillEnd }),
      printer: () => serialPrinter,
    },
    {
      transport: "usb",
      tender: "mpesa",
      profile: () => ({ transport: "usb", printerName: QUEUE }),
      printer: () => cupsPrinter,
    },
  ];

  for (const { transport, tender, profile, printer } of silentCases) {
    test(`"${transport}" prints a ${tender} sale's receipt silently on its printer`, async () => {
      const orderNumber = `R-${transport.toUpperCase()}`;
      await storeProfile({ enabled: true, ...profile() });
      const before = jobCounts();

      const result = await printReceipt(orderNumber, tender);
      assert.equal(result.outcome, "silent", JSON.stringify(result));
      assert.deepEqual(result.states, ["printing", "done"]);
      assert.deepEqual(result.messages, []);

      const job = await printer().nextJob();
      assertPrintedReceipt(job, orderNumber);
      // Only a cash sale opens the drawer (the profile's default says yes for cash).
      assert.equal(job.report.drawer_kicked, tender === "cash");
      if (tender === "mpesa") assert.match(job.text, /M-Pesa SLK4H7Q2XZ/);
      // Exactly one job on exactly this printer, and no dialog print.
      const expected = before.map(
        (count, i) => count + (printers()[i] === printer() ? 1 : 0),
      );
      assert.deepEqual(jobCounts(), expected);
      assert.deepEqual(pdfs(), []);
    });
  }

  // Ports nothing listens on, and one beyond 65535 that the seller could type and that
  // the shell refuses before any connection.
  const unreachableCases = [
    { name: "a closed loopback port", port: freePort },
    { name: "a port beyond 65535", port: () => 70000 },
  ];

  unreachableCases.forEach(({ name, port: choosePort }, index) => {
    test(`a printer on ${name} gives way to the print dialog with the receipt`, async () => {
      const orderNumber = `R-DIALOG-${index + 1}`;
      await storeProfile({
        enabled: true,
        transport: "lan",
        host: "127.0.0.1",
        port: await choosePort(),
      });
      const before = jobCounts();

      const result = await printReceipt(orderNumber, "cash");
      assert.equal(result.outcome, "dialog", JSON.stringify(result));
      assert.deepEqual(result.states, ["printing", "idle"]);
      assert.deepEqual(result.messages, [
        "Could not reach printer (127.0.0.1). Opened print dialog instead.",
      ]);

      const pdf = join(printDir, `print-000${index + 1}.pdf`);
      await eventually(
        () => shell.log().includes(`wrote ${pdf}`),
        30000,
        `the dialog print in ${pdf}`,
      );
      const { stdout: text } = await run("pdftotext", ["-layout", pdf, "-"]);
      assertReceiptText(text, orderNumber);
      assert.match(text, /Total +Ksh 1,290\b/);
      // The receipt, not the console around it.
      assert.doesNotMatch(text, /Print test page|Receipt printer/);
      assert.deepEqual(jobCounts(), before, "a printer got a job");
      assert.equal(pdfs().length, index + 1, "one print per receipt");
    });
  });

  test("a hung network printer is not responding, and the receipt prints again once it wakes", async () => {
    await storeProfile({
      enabled: true,
      transport: "lan",
      host: "127.0.0.1",
      port: lanPrinter.port,
    });
    const pdfsBefore = pdfs().length;
    lanPrinter.freeze();
    let woken = false;
    try {
      const started = Date.now();
      const hung = await printReceipt("R-HUNG", "cash");
      const waited = Date.now() - started;
      assert.equal(hung.outcome, "dialog", JSON.stringify(hung));
      assert.deepEqual(hung.states, ["printing", "idle"]);
      assert.deepEqual(hung.messages, [
        "Printer not responding (127.0.0.1). Opened print dialog instead.",
      ]);
      // The shell gives the printer 5 s to take the job; generous room for a busy machine.
      assert.ok(
        waited < 20000,
        `the till waited ${waited} ms to report the printer`,
      );
      await eventually(
        () => pdfs().length === pdfsBefore + 1,
        30000,
        "the dialog print",
      );

      lanPrinter.wake();
      woken = true;
      // What the printer had taken comes out once it wakes ...
      assertPrintedReceipt(await lanPrinter.nextJob(), "R-HUNG");
      // ... and printing the receipt again reaches it silently.
      const again = await printReceipt("R-HUNG", "cash");
      assert.equal(again.outcome, "silent", JSON.stringify(again));
      assert.deepEqual(again.messages, []);
      assertPrintedReceipt(await lanPrinter.nextJob(), "R-HUNG");
    } finally {
      if (!woken) lanPrinter.wake();
    }
  });

  // The settings screen of the packaged console, with silent printing switched off.
  const testPageCases = [
    {
      name: "reaches the network printer",
      port: () => lanPrinter.port,
      shows: () => /^Test page sent\. Check the printer\.$/,
      jobs: 1,
    },
    {
      name: "names the printer it could not reach",
      port: freePort,
      shows: (port) =>
        new RegExp(
          `^Could not print: could not reach printer at 127\\.0\\.0\\.1:${port} - .+ \\(os error \\d+\\)$`,
        ),
      jobs: 0,
    },
    {
      name: "shows the shell's refusal of a port beyond 65535",
      port: () => 70000,
      shows: () =>
        /^Could not print: print_escpos: argument 'port' must be an integer from 0 to 65535 \(got 70000\)$/,
      jobs: 0,
    },
  ];

  for (const { name, port: choosePort, shows, jobs } of testPageCases) {
    test(`the test page, with silent printing off, ${name}`, async () => {
      const port = await choosePort();
      await storeProfile({
        enabled: false,
        transport: "lan",
        host: "127.0.0.1",
        port,
      });
      // The screen reads the stored profile on entry.
      await openConsole("/settings/printer", "Print test page");
      const before = lanPrinter.jobCount();
      await shell.session.evaluate(
        `[...document.querySelectorAll('button')].find((b) => b.innerText.trim() === 'Print test page').click(), true`,
      );
      const shown = await shell.session.waitFor(
        `[...document.querySelectorAll('[role="status"]')].map((e) => e.innerText.trim()).find((t) => t.startsWith('Test page sent') || t.startsWith('Could not print'))`,
      );
      assert.match(shown, shows(port));
      if (jobs === 1) {
        const { text } = await lanPrinter.nextJob();
        assert.match(text, /Kovrin POS test/);
        assert.match(text, /Printer OK - /);
      }
      assert.equal(lanPrinter.jobCount(), before + jobs);
      // The profile stays as stored: the test switched nothing on.
      const stored = await shell.session.evaluate(
        `JSON.parse(localStorage.getItem('pos_printer_config')).enabled`,
      );
      assert.equal(stored, false);
    });
  }
});
