// The till through a fault proxy in front of a real kovrin-backend, a few seconds of each
// fault: a black hole, 503 answers from a gateway, a frozen backend. Every sale made during
// the fault reaches the backend exactly once soon after the link is back, without a
// reload; a product renamed on the backend reaches the grid; a frozen backend shows as
// "Offline" quickly; the cashier never waits on the network. The long runs of the same
// faults are in recovery.faults.test.mjs (`make test-faults`).
import { describeFaults } from './fault-support.mjs';

const FAULTS = [
  { name: 'a 5 s black hole', mode: { kind: 'blackhole' }, durationMs: 5_000, sales: 2 },
  {
    name: '5 s of 503 answers',
    mode: { kind: 'status', status: 503 },
    durationMs: 5_000,
    sales: 2,
  },
  {
    name: 'a 6 s frozen backend',
    mode: { kind: 'freeze' },
    durationMs: 6_000,
    sales: 1,
    offline: true,
  },
];

describeFaults('the till through a failing network', FAULTS, { label: 'renamed' });
