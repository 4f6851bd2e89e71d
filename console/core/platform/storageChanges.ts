/**
 * The console's only access to the `storage` event: another tab of the origin changed
 * `localStorage` (signed out, or signed another account in).
 */

export type SubscribeStorageChanges = (listener: () => void) => () => void;

/** Changes made by the other tabs, through the window's `storage` event; null without one. */
export function nativeStorageChanges(): SubscribeStorageChanges | null {
  const target = globalThis as {
    addEventListener?: (type: string, listener: () => void) => void;
    removeEventListener?: (type: string, listener: () => void) => void;
  };
  if (typeof target.addEventListener !== 'function') return null;
  return (listener) => {
    const onStorage = () => {
      listener();
    };
    target.addEventListener?.('storage', onStorage);
    return () => {
      target.removeEventListener?.('storage', onStorage);
    };
  };
}
