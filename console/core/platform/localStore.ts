/**
 * The console's only access to `localStorage`, which holds the plain session and device
 * keys (`auth_token`, `seller_data`, ...). Storage that is missing, disabled or full
 * never throws into the caller: reads give null and writes report false.
 */

function backend(): Storage | null {
  try {
    const candidate = (globalThis as { localStorage?: Storage }).localStorage;
    return candidate ?? null;
  } catch {
    // Reading the property itself throws where storage is disabled by policy.
    return null;
  }
}

export function readLocal(key: string): string | null {
  try {
    return backend()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

/** Stores the text; false when nothing could be stored (no storage, quota exceeded). */
export function writeLocal(key: string, value: string): boolean {
  const storage = backend();
  if (storage === null) return false;
  try {
    storage.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

export function removeLocal(key: string): void {
  try {
    backend()?.removeItem(key);
  } catch {
    // Nothing to undo: the key is simply left in place.
  }
}
