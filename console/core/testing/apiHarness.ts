/**
 * Loads fresh console modules against a fake network and in-memory storage, so each test
 * starts from an empty session, cache and outbox.
 */
import { vi } from 'vitest';
import { FakeBackend } from './fakeBackend';
import { createMemoryKeyValueStore, MemoryStorage, type MemoryKeyValueStore } from './memoryStores';

export interface Harness {
  backend: FakeBackend;
  localStorage: MemoryStorage;
  syncStore: MemoryKeyValueStore;
}

export async function freshConsole(): Promise<Harness> {
  vi.resetModules();
  const backend = new FakeBackend();
  const localStorage = new MemoryStorage();
  const syncStore = createMemoryKeyValueStore();
  vi.stubGlobal('fetch', backend.fetch);
  vi.stubGlobal('localStorage', localStorage);
  (await import('../storage/syncStorage')).setSyncKeyValueStore(syncStore);
  return { backend, localStorage, syncStore };
}
