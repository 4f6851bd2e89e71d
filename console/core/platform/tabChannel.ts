/**
 * The console's only access to `BroadcastChannel`: messages between the console's tabs
 * (windows) of one origin in one browser. Looked up when called, so tests can put fakes
 * in its place and engines without it get null.
 */

/** One tab's end of a named channel; a tab does not hear its own messages. */
export interface TabChannel {
  post(message: unknown): void;
  /** Replaces the listener of messages from the other tabs. */
  onMessage(listener: (message: unknown) => void): void;
  close(): void;
}

export type OpenTabChannel = (name: string) => TabChannel;

/** Opens channels with the web view's `BroadcastChannel`, or null where there is none. */
export function nativeTabChannel(): OpenTabChannel | null {
  const ChannelClass = (globalThis as { BroadcastChannel?: typeof BroadcastChannel })
    .BroadcastChannel;
  if (typeof ChannelClass !== 'function') return null;
  return (name) => {
    const channel = new ChannelClass(name);
    return {
      post(message) {
        try {
          channel.postMessage(message);
        } catch (error) {
          // A closed channel or a message that cannot be cloned: the other tabs miss it.
          console.warn('[sync] A message to the other tabs was not sent', error);
        }
      },
      onMessage(listener) {
        channel.onmessage = (event: MessageEvent<unknown>) => {
          listener(event.data);
        };
      },
      close() {
        channel.onmessage = null;
        channel.close();
      },
    };
  };
}
