/**
 * Telling a keyboard-wedge barcode scanner from a person at the keyboard. A scanner types
 * the code as a burst of keystrokes ending in Enter or Tab; a person types slower. The
 * rules are a pure state machine over key presses and their times, so the till can feed
 * it from a window listener and a test can feed it from a table.
 */

/** Fewer characters than this before Enter are typing, not a scan. */
export const WEDGE_MIN_LENGTH = 3;
/** A burst whose mean gap between characters exceeds this (ms) is typing. */
export const WEDGE_MAX_MEAN_GAP_MS = 55;
/** A character arriving more than this (ms) after the previous one starts a new burst. */
export const WEDGE_RESTART_GAP_MS = 200;

/** The part of a key press the rules look at; a DOM KeyboardEvent satisfies it. */
export interface WedgeKey {
  key: string;
  ctrlKey?: boolean;
  metaKey?: boolean;
  altKey?: boolean;
}

export interface WedgeState {
  /** The characters of the current burst; empty when there is none. */
  buffer: string;
  /** Times (ms) of the burst's first and latest characters. */
  firstAt: number;
  lastAt: number;
}

export const EMPTY_WEDGE_STATE: WedgeState = { buffer: '', firstAt: 0, lastAt: 0 };

export type WedgeOutcome =
  /** The key behaves as usual (reaches the focused field). */
  | { kind: 'pass' }
  /** The key ends a scan: swallow it and handle `code`. */
  | { kind: 'scan'; code: string };

const PASS: WedgeOutcome = { kind: 'pass' };

function isScan(state: WedgeState): boolean {
  const length = state.buffer.length;
  if (length < WEDGE_MIN_LENGTH) return false;
  const meanGap = (state.lastAt - state.firstAt) / (length - 1);
  return meanGap <= WEDGE_MAX_MEAN_GAP_MS;
}

/** The next state and what to do with `key`, pressed at time `at` (ms). */
export function wedgeStep(
  state: WedgeState,
  key: WedgeKey,
  at: number,
): { state: WedgeState; outcome: WedgeOutcome } {
  // A shortcut (Ctrl+C, Alt+Tab) is never part of a code.
  if (key.ctrlKey === true || key.metaKey === true || key.altKey === true) {
    return { state: EMPTY_WEDGE_STATE, outcome: PASS };
  }
  if (key.key === 'Enter' || key.key === 'Tab') {
    const outcome: WedgeOutcome = isScan(state) ? { kind: 'scan', code: state.buffer } : PASS;
    return { state: EMPTY_WEDGE_STATE, outcome };
  }
  // Named keys ("Shift", "ArrowLeft", "Backspace") are neither characters nor endings.
  if (key.key.length !== 1) return { state, outcome: PASS };
  const restart = state.buffer === '' || at - state.lastAt > WEDGE_RESTART_GAP_MS;
  const next: WedgeState = restart
    ? { buffer: key.key, firstAt: at, lastAt: at }
    : { buffer: state.buffer + key.key, firstAt: state.firstAt, lastAt: at };
  return { state: next, outcome: PASS };
}

export interface WedgeScanner {
  /** Feeds one key press; the time comes from the scanner's clock. */
  handleKey(key: WedgeKey): WedgeOutcome;
  /** Forgets a half-read burst (the till stopped listening). */
  reset(): void;
}

/** A scanner holding its own state, reading times (ms) from `now`. */
export function createWedgeScanner(now: () => number): WedgeScanner {
  let state = EMPTY_WEDGE_STATE;
  return {
    handleKey(key) {
      const step = wedgeStep(state, key, now());
      state = step.state;
      return step.outcome;
    },
    reset() {
      state = EMPTY_WEDGE_STATE;
    },
  };
}
