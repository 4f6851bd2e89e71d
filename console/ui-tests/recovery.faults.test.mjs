// The till through a fault proxy in front of a real kovrin-backend, each fault as long as
// a shop's internet has it: a minute of black hole, two minutes of 503 answers, a frozen
// backend, the backend gone, connections cut every few seconds. Sales go on throughout;
// once the link is back every one of them reaches the backend exactly once within seconds,
// without a reload, and a product renamed on the backend reaches the grid. Run by
// `make test-faults` (minutes long, so not part of `make test`).
import { describeFaults } from './fault-support.mjs';

const LONG_FAULTS = [
  { name: 'a 60 s black hole', mode: { kind: 'blackhole' }, durationMs: 60_000, sales: 10 },
  {
    name: '130 s of 503 answers',
    mode: { kind: 'status', status: 503 },
    durationMs: 130_000,
    sales: 11,
  },
  {
    name: 'a 30 s frozen backend',
    mode: { kind: 'freeze' },
    durationMs: 30_000,
    sales: 4,
    offline: true,
  },
  { name: 'the backend gone for 30 s', mode: { kind: 'drop' }, durationMs: 30_000, sales: 4 },
  {
    name: '30 s of connections cut every 3 s',
    mode: { kind: 'cut', everyMs: 3_000 },
    durationMs: 30_000,
    sales: 5,
  },
];

describeFaults('the till through a failing network, long faults', LONG_FAULTS, {
  label: 'long',
  timeout: 600_000,
});
