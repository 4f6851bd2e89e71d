/**
 * In-memory stand-ins for the web view's storage, for unit tests in node, which has
 * neither `localStorage` nor IndexedDB. Tests that need the real IndexedDB code path use
 * fake-indexeddb instead; these keep timer-driven tests free of its task scheduling.
 */
import type { KeyValueStore } from '../platform/keyValueStore';

export class MemoryStorage implements Storage {
  private readonly items = new Map<string, string>();

  get length(): number {
    return this.items.size;
  }

  clear(): void {
    this.items.clear();
  }

  getItem(key: string): string | null {
    return this.items.get(key) ?? null;
  }

  key(index: number): string | null {
    return [...this.items.keys()][index] ?? null;
  }

  removeItem(key: string): void {
    this.items.delete(key);
  }

  setItem(key: string, value: string): void {
    this.items.set(key, value);
  }
}

export interface MemoryKeyValueStore extends KeyValueStore {
  readonly data: Map<string, string>;
  /** While true, writes and removals fail as a full disk would. */
  failWrites: boolean;
}

export function createMemoryKeyValueStore(): MemoryKeyValueStore {
  const data = new Map<string, string>();
  const store: MemoryKeyValueStore = {
    data,
    failWrites: false,
    get: (key) => Promise.resolve(data.get(key) ?? null),
    set: (key, value) => {
      if (store.failWrites) return Promise.reject(new Error('QuotaExceededError'));
      data.set(key, value);
      return Promise.resolve();
    },
    remove: (key) => {
      if (store.failWrites) return Promise.reject(new Error('QuotaExceededError'));
      data.delete(key);
      return Promise.resolve();
    },
  };
  return store;
}
