// Runs the long network-fault browser tests (console/ui-tests/*.faults.test.mjs) against
// the console built from source and served on loopback, one file at a time: each keeps
// a backend, a fault proxy and a browser busy for minutes.
// Arguments naming test files run only those; other arguments go to `node --test`.
import { spawn } from "node:child_process";
import { readdir } from "node:fs/promises";
import { basename, join } from "node:path";
import process from "node:process";
import {
  consoleRoot,
  serveGallery,
} from "../console/ui-tests/gallery-server.mjs";

const testDir = join(consoleRoot, "ui-tests");
const isTestFile = (argument) => argument.endsWith(".faults.test.mjs");
const chosen = process.argv.slice(2).filter(isTestFile);
const options = process.argv
  .slice(2)
  .filter((argument) => !isTestFile(argument));
const files =
  chosen.length > 0
    ? chosen.map((name) => join(testDir, basename(name)))
    : (await readdir(testDir))
        .filter(isTestFile)
        .sort()
        .map((name) => join(testDir, name));

const gallery = await serveGallery();
const exitCode = await new Promise((done) => {
  const child = spawn(
    process.execPath,
    ["--test", "--test-concurrency=1", ...options, ...files],
    {
      cwd: consoleRoot,
      stdio: "inherit",
      env: {
        ...process.env,
        KOVRIN_GALLERY_URL: gallery.url,
        KOVRIN_CONSOLE_URL: gallery.consoleUrl,
      },
    },
  );
  child.on("exit", (code) => done(code ?? 1));
}).finally(() => gallery.close());
process.exit(exitCode);
