/**
 * The console's only access to the browser's `online` event: the operating system saying
 * that a network is back. It proves nothing about the backend, but it is the moment to
 * try again instead of waiting out a back-off.
 */

export type SubscribeNetworkBack = (listener: () => void) => () => void;

/** The window's `online` events; null where there is no window. */
export function nativeNetworkBack(): SubscribeNetworkBack | null {
  const target = globalThis as {
    addEventListener?: (type: string, listener: () => void) => void;
    removeEventListener?: (type: string, listener: () => void) => void;
  };
  if (typeof target.addEventListener !== 'function') return null;
  return (listener) => {
    const onOnline = () => {
      listener();
    };
    target.addEventListener?.('online', onOnline);
    return () => {
      target.removeEventListener?.('online', onOnline);
    };
  };
}
