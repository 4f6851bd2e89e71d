/**
 * Who holds the change-event stream among the console's tabs of one browser. The browser
 * allows a handful of connections per host, and a stream per tab would use them all up:
 * so one tab leads (holds the stream) and relays its change events and connected state to
 * the others, which follow. The leader is whoever holds the session's lock; when it closes
 * or crashes the browser gives the lock to a waiting tab, which takes over.
 *
 * Pure decisions only: each event gives the next state and the effects to carry out.
 */
import { isRecord } from '../json';

/** What the tabs of one session tell each other. */
export type StreamMessage =
  /** A tab joined and wants to know the stream's state. */
  | { kind: 'hello' }
  | { kind: 'connected'; connected: boolean }
  /** The backend announced a change: pull. */
  | { kind: 'change' };

export interface Leadership {
  readonly role: 'follower' | 'leader' | 'left';
  /** The stream's state as this tab reports it: its own as leader, the leader's else. */
  readonly connected: boolean;
  /** Another tab led before this one: a takeover may have missed changes meanwhile. */
  readonly heardLeader: boolean;
  /** Pull (every tab) once this leader's own stream is connected. */
  readonly catchUp: boolean;
}

export type LeadershipEvent =
  | { type: 'lock-granted' }
  | { type: 'own-connected'; connected: boolean }
  | { type: 'own-change' }
  | { type: 'message'; data: unknown }
  | { type: 'leave' };

export type LeadershipEffect =
  | { type: 'open-own-stream' }
  | { type: 'stop-own-stream' }
  | { type: 'post'; message: StreamMessage }
  | { type: 'pull' }
  | { type: 'report-connected'; connected: boolean };

export interface Decision {
  readonly state: Leadership;
  readonly effects: readonly LeadershipEffect[];
}

/** A tab that has just joined: it follows until the lock is its own, and asks for the state. */
export function joinSession(): Decision {
  return {
    state: { role: 'follower', connected: false, heardLeader: false, catchUp: false },
    effects: [{ type: 'post', message: { kind: 'hello' } }],
  };
}

/** A message from another tab, or null when it is none of ours. */
export function parseStreamMessage(data: unknown): StreamMessage | null {
  if (!isRecord(data)) return null;
  switch (data.kind) {
    case 'hello':
    case 'change':
      return { kind: data.kind };
    case 'connected':
      return typeof data.connected === 'boolean'
        ? { kind: 'connected', connected: data.connected }
        : null;
    default:
      return null;
  }
}

const unchanged = (state: Leadership): Decision => ({ state, effects: [] });

function fromOtherTab(state: Leadership, message: StreamMessage): Decision {
  if (state.role === 'leader') {
    // Only the lock's holder streams, so the only thing to answer is a newcomer.
    return message.kind === 'hello'
      ? {
          state,
          effects: [{ type: 'post', message: { kind: 'connected', connected: state.connected } }],
        }
      : unchanged(state);
  }
  switch (message.kind) {
    case 'hello':
      return unchanged(state);
    case 'change':
      return { state: { ...state, heardLeader: true }, effects: [{ type: 'pull' }] };
    case 'connected': {
      const heard = { ...state, heardLeader: true, connected: message.connected };
      if (message.connected === state.connected) return unchanged(heard);
      const effects: LeadershipEffect[] = [
        { type: 'report-connected', connected: message.connected },
      ];
      // Changes announced before this tab listened (since its last pull, or while the
      // leader was reconnecting) reached no one here: one pull makes up for them.
      if (message.connected) effects.push({ type: 'pull' });
      return { state: heard, effects };
    }
  }
}

export function decide(state: Leadership, event: LeadershipEvent): Decision {
  if (state.role === 'left') return unchanged(state);
  switch (event.type) {
    case 'lock-granted': {
      if (state.role === 'leader') return unchanged(state);
      const effects: LeadershipEffect[] = [];
      // Until its own stream says otherwise, nobody streams for this tab.
      if (state.connected) effects.push({ type: 'report-connected', connected: false });
      effects.push({ type: 'open-own-stream' });
      return {
        state: { ...state, role: 'leader', connected: false, catchUp: state.heardLeader },
        effects,
      };
    }
    case 'own-connected': {
      if (state.role !== 'leader' || event.connected === state.connected) return unchanged(state);
      const effects: LeadershipEffect[] = [
        { type: 'report-connected', connected: event.connected },
        { type: 'post', message: { kind: 'connected', connected: event.connected } },
      ];
      const catchUp = state.catchUp && event.connected;
      if (catchUp) effects.push({ type: 'pull' }, { type: 'post', message: { kind: 'change' } });
      return {
        state: { ...state, connected: event.connected, catchUp: state.catchUp && !catchUp },
        effects,
      };
    }
    case 'own-change':
      return state.role === 'leader'
        ? { state, effects: [{ type: 'pull' }, { type: 'post', message: { kind: 'change' } }] }
        : unchanged(state);
    case 'message': {
      const message = parseStreamMessage(event.data);
      return message === null ? unchanged(state) : fromOtherTab(state, message);
    }
    case 'leave': {
      const left: Leadership = { ...state, role: 'left', connected: false, catchUp: false };
      if (state.role !== 'leader') return { state: left, effects: [] };
      return {
        state: left,
        effects: [
          { type: 'post', message: { kind: 'connected', connected: false } },
          { type: 'stop-own-stream' },
        ],
      };
    }
  }
}
