/**
 * One change-event stream per browser, however many console tabs are open: the tabs of a
 * session take turns at holding it (see streamLeadership.ts), through a lock named for the
 * backend and the session and a channel of the same name. Where the engine offers no
 * locks, channels or hashing (old engines, insecure contexts, tests), the tab reads a
 * stream of its own.
 *
 * The session is the token that the stream URL carries. A tab streams only for the token
 * it joined with, and leaves as soon as the stored token changes under it (a sign-out or
 * another account's sign-in in another tab), so no stream stays open for an old token.
 */
import type { Sha256Hex } from '../platform/digest';
import type { FetchFn, OpenEventSource } from '../platform/network';
import type { SubscribeStorageChanges } from '../platform/storageChanges';
import type { OpenTabChannel } from '../platform/tabChannel';
import type { RequestTabLock } from '../platform/tabLock';
import { createEventStream, type EventStream } from './eventStream';
import {
  decide,
  joinSession,
  type Leadership,
  type LeadershipEffect,
  type LeadershipEvent,
} from './streamLeadership';

export interface SharedEventStreamOptions {
  getToken: () => Promise<string | null>;
  getBaseURL: () => string;
  fetch: FetchFn;
  openEventSource: OpenEventSource | null;
  /** False while the engine is not started or forced offline is on. */
  canOpen: () => boolean;
  onChange: () => void;
  onConnectedChange: (connected: boolean) => void;
  /** The backend answered this tab's own stream request. */
  onOpen?: () => void;
  /** Channels between the tabs; null where the engine has none. */
  openTabChannel: OpenTabChannel | null;
  /** The tabs' locks; null where the engine has none. */
  requestTabLock: RequestTabLock | null;
  /** Changes of the stored session made by other tabs; null where nobody reports them. */
  storageChanges: SubscribeStorageChanges | null;
  /** Hashes the token into the session's name; null where the engine cannot. */
  sha256Hex: Sha256Hex | null;
}

export function streamUrlFor(baseURL: string, token: string): string {
  return `${baseURL}/sync/stream?token=${encodeURIComponent(token)}`;
}

/** The name of the lock and channel of one backend and session (a token, never in clear). */
export async function sessionStreamName(
  sha256Hex: Sha256Hex,
  baseURL: string,
  token: string,
): Promise<string> {
  return `kovrin.sync.stream ${baseURL} ${await sha256Hex(token)}`;
}

async function storedToken(options: SharedEventStreamOptions): Promise<string | null> {
  const token = await options.getToken();
  return token === null || token === '' ? null : token;
}

interface Membership {
  readonly token: string;
  /** Opens the leader's own stream again after a stop; nothing for a follower. */
  reopen(): void;
  /** Replaces the leader's own connection (see `EventStream.revive`); nothing for a follower. */
  revive(): void;
  leave(): void;
}

export function createSharedEventStream(options: SharedEventStreamOptions): EventStream {
  const { openTabChannel, requestTabLock, storageChanges, sha256Hex } = options;
  if (openTabChannel === null || requestTabLock === null || sha256Hex === null) {
    return createEventStream({
      streamUrl: async () => {
        const token = await storedToken(options);
        return token === null ? null : streamUrlFor(options.getBaseURL(), token);
      },
      fetch: options.fetch,
      openEventSource: options.openEventSource,
      canOpen: options.canOpen,
      onChange: options.onChange,
      onConnectedChange: options.onConnectedChange,
      onOpen: options.onOpen,
    });
  }

  const openChannel: OpenTabChannel = openTabChannel;
  const requestLock: RequestTabLock = requestTabLock;
  const hash: Sha256Hex = sha256Hex;
  let stopped = true;
  let membership: Membership | null = null;
  // Moves on every open and stop; a join that was under way when it moved does nothing.
  let generation = 0;

  function join(name: string, token: string, baseURL: string): Membership {
    let state: Leadership;
    const channel = openChannel(name);
    const own = createEventStream({
      // Only ever this session's token: a reconnect after a change of session opens nothing.
      streamUrl: async () =>
        (await storedToken(options)) === token ? streamUrlFor(baseURL, token) : null,
      fetch: options.fetch,
      openEventSource: options.openEventSource,
      canOpen: options.canOpen,
      onChange: () => {
        dispatch({ type: 'own-change' });
      },
      onConnectedChange: (connected) => {
        dispatch({ type: 'own-connected', connected });
      },
      onOpen: options.onOpen,
    });

    function apply(effect: LeadershipEffect): void {
      switch (effect.type) {
        case 'open-own-stream':
          own.allow();
          void own.open();
          return;
        case 'stop-own-stream':
          own.stop();
          return;
        case 'post':
          channel.post(effect.message);
          return;
        case 'pull':
          options.onChange();
          return;
        case 'report-connected':
          options.onConnectedChange(effect.connected);
          return;
      }
    }

    function dispatch(event: LeadershipEvent): void {
      const decision = decide(state, event);
      state = decision.state;
      for (const effect of decision.effects) apply(effect);
    }

    const joined = joinSession();
    state = joined.state;
    channel.onMessage((data) => {
      dispatch({ type: 'message', data });
    });
    const lock = requestLock(name, () => {
      dispatch({ type: 'lock-granted' });
    });
    for (const effect of joined.effects) apply(effect);
    const unwatch = storageChanges?.(() => {
      void checkSession();
    });

    return {
      token,
      reopen() {
        if (state.role === 'leader') void own.open();
      },
      revive() {
        if (state.role === 'leader') own.revive();
      },
      leave() {
        unwatch?.();
        dispatch({ type: 'leave' });
        channel.close();
        lock.release();
      },
    };
  }

  function leave(): void {
    const ending = membership;
    membership = null;
    ending?.leave();
  }

  /** Leaves the session once the stored token is no longer the one this tab joined with. */
  async function checkSession(): Promise<void> {
    const joined = membership;
    if (joined === null) return;
    const token = await storedToken(options);
    if (membership !== joined || token === joined.token) return;
    leave();
    options.onConnectedChange(false);
  }

  function mayJoin(mine: number): boolean {
    return mine === generation && !stopped && membership === null && options.canOpen();
  }

  async function open(): Promise<void> {
    if (stopped || !options.canOpen()) return;
    if (membership !== null) {
      membership.reopen();
      return;
    }
    // Of two opens under way, only the later one joins.
    generation += 1;
    const mine = generation;
    const token = await storedToken(options);
    if (token === null) return; // Signed out: nothing to stream for.
    const baseURL = options.getBaseURL();
    const name = await sessionStreamName(hash, baseURL, token);
    if (mayJoin(mine)) membership = join(name, token, baseURL);
  }

  return {
    allow() {
      stopped = false;
    },
    open,
    revive() {
      if (membership === null) void open();
      else membership.revive();
    },
    stop() {
      stopped = true;
      generation += 1;
      leave();
      options.onConnectedChange(false);
    },
  };
}
