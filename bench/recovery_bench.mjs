// How fast the till recovers from each network fault: the till in Debian's Chromium talks
// to a real kovrin-backend (the demo shop) through the fault proxy on loopback; during
// each fault a few cash sales are made, then the link is given back and the time from
// that moment to the outbox being empty is measured (with, beside it, the time until
// every sale is on the backend, the slowest cashier wait and how soon the till said
// "Offline"). Figures of this one run, with the machine's load averages beside them.
// Environment: BUILD_DIR (default build) or KOVRIN_BACKEND_BINARY, FAULT_SECONDS (each
// fault's length, default 20), SALES (sales per fault, default 3), KOVRIN_CHROMIUM.
import { loadavg } from "node:os";
import { resolve } from "node:path";
import process from "node:process";
import {
  playOnFreshTill,
  startFaultRig,
} from "../console/ui-tests/fault-support.mjs";
import { serveGallery } from "../console/ui-tests/gallery-server.mjs";

const faultMs = Number(process.env.FAULT_SECONDS ?? 20) * 1000;
const sales = Number(process.env.SALES ?? 3);
if (!(faultMs > 0) || !Number.isInteger(sales) || sales < 1) {
  throw new Error(
    `FAULT_SECONDS must be > 0 and SALES a whole number ≥ 1, got ${process.env.FAULT_SECONDS} and ${process.env.SALES}`,
  );
}
process.env.KOVRIN_BACKEND_BINARY ??= resolve(
  process.env.BUILD_DIR ?? "build",
  "bin/kovrin-backend",
);

const FAULTS = [
  ["black hole", { kind: "blackhole" }],
  ["503 answers", { kind: "status", status: 503 }],
  ["502 answers", { kind: "status", status: 502 }],
  ["frozen backend", { kind: "freeze" }],
  ["backend gone", { kind: "drop" }],
  ["cut every 3 s", { kind: "cut", everyMs: 3000 }],
  ["2 s delay", { kind: "delay", ms: 2000 }],
];

const figure = (value) =>
  value === null || value === undefined ? "never" : `${value} ms`;
const load = () =>
  loadavg()
    .map((value) => value.toFixed(2))
    .join(" ");

const gallery = await serveGallery();
process.env.KOVRIN_GALLERY_URL = gallery.url;
process.env.KOVRIN_CONSOLE_URL = gallery.consoleUrl;
const rig = await startFaultRig();
try {
  console.log(
    `each fault ${faultMs / 1000} s with ${sales} sales; load ${load()}`,
  );
  for (const [name, mode] of FAULTS) {
    const outcome = await playOnFreshTill(rig, {
      mode,
      durationMs: faultMs,
      sales,
    });
    console.log(
      `${name.padEnd(15)} recovery to an empty outbox ${figure(outcome.emptyMs).padStart(8)}` +
        ` · every sale on the backend ${figure(outcome.arrivedMs)}` +
        ` · "Offline" after ${figure(outcome.offlineAfterMs)}` +
        ` · slowest cashier wait ${Math.round(Math.max(...outcome.waits))} ms` +
        (outcome.error === undefined ? "" : ` (${outcome.error})`),
    );
  }
  console.log(`load ${load()}`);
} finally {
  await rig.close();
  await gallery.close();
}
