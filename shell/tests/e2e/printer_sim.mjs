// The virtual receipt printer (kovrin-printer-sim) as a test's printer: on a loopback TCP
// port or reading a serial line, writing each job it receives into a folder of its own.
import { spawn } from "node:child_process";
import {
  accessSync,
  constants,
  existsSync,
  mkdtempSync,
  readFileSync,
  rmSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { eventually } from "./shell_harness.mjs";

export const printerSimBinary = resolve(
  process.env.KOVRIN_PRINTER_SIM_BINARY ?? "build/bin/kovrin-printer-sim",
);

const READY = /listening on 127\.0\.0\.1:(\d+)|reading serial /;

function stopChild(child) {
  if (child.exitCode !== null || child.signalCode !== null)
    return Promise.resolve();
  const done = new Promise((resolveExit) => child.once("exit", resolveExit));
  child.kill("SIGTERM");
  const force = setTimeout(() => child.kill("SIGKILL"), 5000);
  return done.finally(() => clearTimeout(force));
}

/**
 * Starts the simulator: `{ serial: PATH }` reads that device, otherwise it listens on a
 * free loopback port (`port` in the result). `nextJob()` waits for the job after the last
 * one read and gives its text rendering and JSON report; `jobCount()` counts finished jobs;
 * `freeze()` and `wake()` hang the printer and bring it back.
 */
export async function startPrinterSim({ serial } = {}) {
  try {
    accessSync(printerSimBinary, constants.X_OK);
  } catch {
    throw new Error(
      `kovrin-printer-sim is not built at ${printerSimBinary}: build it with ` +
        "`cmake --build build --target kovrin-printer-sim` or name it in KOVRIN_PRINTER_SIM_BINARY",
    );
  }
  const outDir = mkdtempSync(join(tmpdir(), "kovrin-printer-jobs-"));
  const input = serial === undefined ? ["--port", "0"] : ["--serial", serial];
  const child = spawn(printerSimBinary, [...input, "--out", outDir], {
    stdio: ["ignore", "pipe", "pipe"],
  });
  let output = "";
  child.stdout.on("data", (chunk) => (output += chunk));
  child.stderr.on("data", (chunk) => (output += chunk));
  const port = await new Promise((resolveReady, reject) => {
    const timer = setTimeout(
      () => reject(new Error(`kovrin-printer-sim did not start:\n${output}`)),
      10000,
    );
    const check = () => {
      const match = READY.exec(output);
      if (match === null) return;
      clearTimeout(timer);
      child.stdout.off("data", check);
      resolveReady(match[1] === undefined ? null : Number(match[1]));
    };
    child.stdout.on("data", check);
    child.once("exit", (code, signal) => {
      clearTimeout(timer);
      reject(
        new Error(
          `kovrin-printer-sim exited at start (${signal ?? code}):\n${output}`,
        ),
      );
    });
  });

  const jobFile = (n, ext) =>
    join(outDir, `job-${String(n).padStart(4, "0")}.${ext}`);
  let read = 0;
  const sim = {
    port,
    outDir,
    log: () => output,
    /** Finished jobs: the report is written last, so a job with one is complete. */
    jobCount() {
      let n = 0;
      while (existsSync(jobFile(n + 1, "json"))) n += 1;
      return n;
    },
    async nextJob(timeoutMs = 15000) {
      const n = read + 1;
      await eventually(
        () => existsSync(jobFile(n, "json")),
        timeoutMs,
        `printer job ${n} in ${outDir}\n${output}`,
      );
      read = n;
      return {
        text: readFileSync(jobFile(n, "txt"), "utf8"),
        report: JSON.parse(readFileSync(jobFile(n, "json"), "utf8")),
      };
    },
    /** A hung printer: the process stops while its network stack still takes bytes. */
    freeze() {
      child.kill("SIGSTOP");
    },
    wake() {
      child.kill("SIGCONT");
    },
    async stop() {
      child.kill("SIGCONT");
      await stopChild(child);
      rmSync(outDir, { recursive: true, force: true });
    },
  };
  return sim;
}
