import { describe, expect, it } from 'vitest';
import { syncPill } from './syncPill';

const idle = { online: true, forcedOffline: false, syncing: false, pending: 0 };

describe('sync status pill', () => {
  it.each([
    ['idle and online', {}, 'Synced'],
    ['syncing', { syncing: true }, 'Syncing…'],
    ['changes waiting', { pending: 3 }, 'Syncing · 3'],
    ['unreachable', { online: false }, 'Offline'],
    [
      'unreachable with changes',
      { online: false, pending: 2, syncing: true },
      'Offline · 2 queued',
    ],
    ['forced offline', { forcedOffline: true, online: false }, 'Offline mode'],
    [
      'forced offline with changes',
      { forcedOffline: true, pending: 12 },
      'Offline mode · 12 queued',
    ],
  ])('%s reads %s', (_case, status, label) => {
    expect(syncPill({ ...idle, ...status }).label).toBe(label);
  });
});
