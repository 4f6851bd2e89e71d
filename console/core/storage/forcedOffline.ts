/**
 * The forced-offline switch: when on, the console sends nothing but sign-in requests and
 * every other call fails as a network error. It is persisted in sync storage and
 * survives sign-out.
 */
import { KEYS, storage } from './syncStorage';

type Listener = (on: boolean) => void;

let value = false;
let loaded = false;
let pendingRead: Promise<void> | null = null;
const listeners = new Set<Listener>();

function notify(): void {
  for (const listener of [...listeners]) {
    try {
      listener(value);
    } catch {
      // One broken subscriber must not keep the others from hearing the switch.
    }
  }
}

export function isForcedOffline(): boolean {
  return value;
}

/**
 * Loads the stored switch once. Only a stored `true` turns it on; a failed read counts
 * as off. A value set while the read runs is kept.
 */
export function ensureForcedOfflineHydrated(): Promise<void> {
  if (loaded) return Promise.resolve();
  pendingRead ??= storage.get(KEYS.forcedOffline).then((stored) => {
    pendingRead = null;
    if (loaded) return;
    loaded = true;
    if (stored === true && !value) {
      value = true;
      notify();
    }
  });
  return pendingRead;
}

export function setForcedOffline(on: boolean): void {
  loaded = true;
  if (value === on) return;
  value = on;
  void storage.set(KEYS.forcedOffline, on);
  notify();
}

export function subscribeForcedOffline(listener: Listener): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}
