// How much JavaScript the console's first screens load, on the built console (console/dist,
// or the folder named by KOVRIN_CONSOLE_DIST, the same name the shell's build uses). Each
// page is opened in Debian's Chromium in a fresh browser context (nothing cached) against a
// real kovrin-backend on loopback with a small seeded store, and every JavaScript file the
// page fetched until its screen was shown is counted:
//   /login  signed out, until the sign-in screen asks for the e-mail address;
//   /pos    signed in as the owner, until the till's grid shows products;
//   /       signed in, until the dashboard greets the owner with no placeholder left.
// Bytes are the files' own sizes; gzip is node:zlib's default level on the same bytes. The
// whole dist's JavaScript stands beside them, and the ratios are of this one run.
// Environment: BUILD_DIR (default build) or KOVRIN_BACKEND_BINARY, KOVRIN_CHROMIUM,
// KOVRIN_CONSOLE_DIST.
/* global document -- page callbacks run in the browser */
import {
  existsSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  rmSync,
} from "node:fs";
import { createServer } from "node:net";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { basename, dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { gzipSync } from "node:zlib";
import {
  launchChromium,
  newConsoleContext,
} from "../console/ui-tests/browser.mjs";
import {
  BACKEND_BINARY,
  signIn,
  startSeededBackend,
} from "./seeded-backend.mjs";

const repo = dirname(dirname(fileURLToPath(import.meta.url)));
const consoleDir = join(repo, "console");
const dist = resolve(
  process.env.KOVRIN_CONSOLE_DIST ?? join(consoleDir, "dist"),
);
const password = "Bench-pass-2026!";
const owner = "bench.owner@kovrin.test";
const VIEWPORT = { width: 1280, height: 800 };
const SCREEN_TIMEOUT_MS = 120_000;

if (!existsSync(join(dist, "index.html"))) {
  console.error(
    `${dist}/index.html is missing: build the console first with \`make build\` ` +
      "(or name a built console folder in KOVRIN_CONSOLE_DIST).",
  );
  process.exit(1);
}
if (!existsSync(BACKEND_BINARY)) {
  console.error(
    `${BACKEND_BINARY} is missing: build it with \`make build\` (or name one in KOVRIN_BACKEND_BINARY).`,
  );
  process.exit(1);
}

const kB = (bytes) => `${(bytes / 1000).toFixed(2)} kB`;
const gzipped = (bytes) => gzipSync(bytes).length;

/** A port the kernel just handed out on loopback. */
function freePort() {
  return new Promise((done, fail) => {
    const probe = createServer();
    probe.once("error", fail);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => done(port));
    });
  });
}

/** `dist` served by `vite preview`, answering unknown paths with index.html as the shell does. */
async function serveDist() {
  const require = createRequire(join(consoleDir, "package.json"));
  const { preview } = await import(pathToFileURL(require.resolve("vite")).href);
  const port = await freePort();
  const server = await preview({
    root: consoleDir,
    configFile: false,
    logLevel: "warn",
    appType: "spa",
    build: { outDir: dist },
    preview: { host: "127.0.0.1", port, strictPort: true, open: false },
  });
  return { origin: `http://127.0.0.1:${port}`, close: () => server.close() };
}

/** Every JavaScript file of the built console, by name, with its size and gzip size. */
function distScripts() {
  const assets = join(dist, "assets");
  return readdirSync(assets)
    .filter((name) => name.endsWith(".js"))
    .map((name) => {
      const bytes = readFileSync(join(assets, name));
      return { name, bytes: bytes.length, gzip: gzipped(bytes) };
    });
}

/**
 * Opens `path` in a fresh context (with `session` in local storage before the console
 * starts, when given), waits for `shown`, and lists the JavaScript files the page fetched
 * from the console's origin by then, with their sizes.
 */
async function initialScripts(
  browser,
  { origin, apiBase, path, session, shown },
) {
  const context = await newConsoleContext(browser, {
    apiBase,
    ...VIEWPORT,
    session: session ?? null,
  });
  try {
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(error.message));
    const fetched = [];
    page.on("response", (response) => {
      const url = new URL(response.url());
      if (url.origin === origin && url.pathname.endsWith(".js")) {
        fetched.push(
          response
            .body()
            .then((body) => ({ name: basename(url.pathname), body })),
        );
      }
    });
    await page.goto(`${origin}${path}`);
    await shown(page);
    if (errors.length > 0)
      throw new Error(`${path} threw: ${errors.join("; ")}`);
    const files = await Promise.all(fetched);
    const names = [...new Set(files.map((file) => file.name))].sort();
    const bodies = new Map(files.map((file) => [file.name, file.body]));
    return names.map((name) => {
      const body = bodies.get(name);
      return { name, bytes: body.length, gzip: gzipped(body) };
    });
  } finally {
    await context.close();
  }
}

const sum = (files, key) => files.reduce((total, file) => total + file[key], 0);

const directory = mkdtempSync(join(tmpdir(), "kovrin-bundle-bench-"));
let served;
let server;
let browser;
try {
  served = await serveDist();
  server = await startSeededBackend({
    databasePath: join(directory, "bench.db"),
    seed: 200,
    password,
    corsOrigin: served.origin,
  });
  const session = await signIn(server, owner, password);
  browser = await launchChromium();
  const common = { origin: served.origin, apiBase: server.apiBase };
  const pages = [
    {
      label: "/login (signed out)",
      path: "/login",
      shown: (page) =>
        page
          .getByLabel("Email address")
          .waitFor({ timeout: SCREEN_TIMEOUT_MS }),
    },
    {
      label: "/pos (till open)",
      path: "/pos",
      session,
      shown: (page) =>
        page
          .locator('[aria-label="Products"] [role="listitem"]')
          .first()
          .waitFor({ timeout: SCREEN_TIMEOUT_MS }),
    },
    {
      label: "/ (dashboard)",
      path: "/",
      session,
      shown: async (page) => {
        await page
          .getByRole("heading", { name: /^Good (morning|afternoon|evening)/ })
          .waitFor({ timeout: SCREEN_TIMEOUT_MS });
        await page.waitForFunction(
          () => document.querySelector(".k-skeleton") === null,
          null,
          {
            timeout: SCREEN_TIMEOUT_MS,
          },
        );
      },
    },
  ];
  const measured = [];
  for (const entry of pages) {
    measured.push({
      ...entry,
      files: await initialScripts(browser, { ...common, ...entry }),
    });
  }

  const all = distScripts();
  const whole = { bytes: sum(all, "bytes"), gzip: sum(all, "gzip") };
  const rows = measured.map(({ label, files }) => ({
    label,
    chunks: files.length,
    bytes: sum(files, "bytes"),
    gzip: sum(files, "gzip"),
  }));
  console.log(`console: ${dist}`);
  const header = ["page", "chunks", "bytes", "gzip", "of all JS (bytes)"];
  const table = [
    ...rows.map((row) => [
      row.label,
      String(row.chunks),
      kB(row.bytes),
      kB(row.gzip),
      `${((100 * row.bytes) / whole.bytes).toFixed(1)} %`,
    ]),
    [
      "whole dist",
      String(all.length),
      kB(whole.bytes),
      kB(whole.gzip),
      "100.0 %",
    ],
  ];
  const widths = header.map((title, column) =>
    Math.max(title.length, ...table.map((row) => row[column].length)),
  );
  for (const row of [header, ...table]) {
    console.log(
      row.map((cell, column) => cell.padEnd(widths[column])).join("  "),
    );
  }
  const [login, till, dashboard] = rows;
  const ratio = (a, b) => (a / b).toFixed(2);
  console.log(
    `till / dashboard: ${ratio(till.bytes, dashboard.bytes)} (bytes), ` +
      `${ratio(till.gzip, dashboard.gzip)} (gzip); ` +
      `sign-in / dashboard: ${ratio(login.bytes, dashboard.bytes)} (bytes), ` +
      `${ratio(login.gzip, dashboard.gzip)} (gzip)`,
  );
  const largest = all.reduce((big, file) =>
    file.bytes > big.bytes ? file : big,
  );
  console.log(
    `largest chunk: ${largest.name}, ${kB(largest.bytes)} (${kB(largest.gzip)} gzip)`,
  );
  for (const { label, files } of measured) {
    console.log(`${label}: ${files.map((file) => file.name).join(", ")}`);
  }
} finally {
  await browser?.close();
  if (server !== undefined) {
    server.child.kill("SIGTERM");
    await new Promise((done) => server.child.once("exit", done));
  }
  await served?.close();
  rmSync(directory, { recursive: true, force: true });
}
