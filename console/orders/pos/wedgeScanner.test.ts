import { describe, expect, it } from 'vitest';
import {
  createWedgeScanner,
  EMPTY_WEDGE_STATE,
  wedgeStep,
  type WedgeKey,
  type WedgeOutcome,
  type WedgeState,
} from './wedgeScanner';

type Press = [key: string | WedgeKey, at: number];

/** Characters of `text` (ASCII) pressed `gap` ms apart from `start`, then Enter right after. */
function burst(text: string, start: number, gap: number, end = 'Enter'): Press[] {
  const presses: Press[] = text.split('').map((char, index) => [char, start + index * gap]);
  return [...presses, [end, start + Math.max(0, text.length - 1) * gap]];
}

/** Feeds the presses in order; returns the outcome of the last one. */
function feed(presses: readonly Press[]): WedgeOutcome {
  let state: WedgeState = EMPTY_WEDGE_STATE;
  let outcome: WedgeOutcome = { kind: 'pass' };
  for (const [key, at] of presses) {
    ({ state, outcome } = wedgeStep(state, typeof key === 'string' ? { key } : key, at));
  }
  return outcome;
}

const scan = (code: string): WedgeOutcome => ({ kind: 'scan', code });
const pass: WedgeOutcome = { kind: 'pass' };

describe('wedgeStep', () => {
  it.each<[string, Press[], WedgeOutcome]>([
    ['3 characters at a mean gap of 55 ms', burst('123', 1_000, 55), scan('123')],
    ['3 characters at a mean gap of 56 ms (typed by hand)', burst('123', 1_000, 56), pass],
    ['2 characters, however fast', burst('12', 1_000, 5), pass],
    ['3 characters, fast', burst('abc', 1_000, 5), scan('abc')],
    [
      'a mean of 55 ms over uneven gaps (10 then 100)',
      [
        ['1', 0],
        ['2', 10],
        ['3', 110],
        ['Enter', 111],
      ],
      scan('123'),
    ],
    ['a burst ended by Tab', burst('6001234', 0, 20, 'Tab'), scan('6001234')],
    ['Enter with nothing typed', [['Enter', 0]], pass],
    // After a pause of exactly 200 ms the next character still joins the slow burst.
    ['a fast code after a 199 ms pause', [['9', 0], ...burst('123', 199, 10)], pass],
    ['a fast code after a 200 ms pause', [['9', 0], ...burst('123', 200, 10)], pass],
    ['a fast code after a 201 ms pause', [['9', 0], ...burst('123', 201, 10)], scan('123')],
    [
      'Shift and other named keys inside a burst (not part of the code)',
      [
        ['Shift', 0],
        ['A', 1],
        ['Shift', 15],
        ['B', 20],
        ['Unidentified', 30],
        ['C', 40],
        ['Enter', 41],
      ],
      scan('ABC'),
    ],
    [
      'a Ctrl shortcut in the middle of a burst (the buffer starts again)',
      [['1', 0], ['2', 5], [{ key: 'v', ctrlKey: true }, 10], ...burst('345', 15, 5)],
      scan('345'),
    ],
    [
      'Alt+Enter after a fast burst',
      [...burst('123', 0, 5).slice(0, 3), [{ key: 'Enter', altKey: true }, 15]],
      pass,
    ],
    [
      'Meta+Enter after a fast burst',
      [...burst('123', 0, 5).slice(0, 3), [{ key: 'Enter', metaKey: true }, 15]],
      pass,
    ],
    [
      'Enter that refused a short burst (the buffer is not carried over)',
      [...burst('ab', 0, 5), ...burst('c', 15, 5)],
      pass,
    ],
    ['a second Enter right after a scan', [...burst('123', 0, 5), ['Enter', 12]], pass],
  ])('%s', (_case, presses, expected) => {
    expect(feed(presses)).toEqual(expected);
  });

  it('lets every character key through, so a focused field still sees typing', () => {
    let state: WedgeState = EMPTY_WEDGE_STATE;
    for (const [char, at] of [
      ['1', 0],
      ['2', 5],
      ['3', 10],
    ] as const) {
      const step = wedgeStep(state, { key: char }, at);
      expect(step.outcome).toEqual(pass);
      state = step.state;
    }
    expect(state).toEqual({ buffer: '123', firstAt: 0, lastAt: 10 });
  });
});

describe('createWedgeScanner', () => {
  it('reads times from the clock it is given and forgets a burst on reset', () => {
    let time = 5_000;
    const scanner = createWedgeScanner(() => time);
    const press = (key: string, advance: number): WedgeOutcome => {
      time += advance;
      return scanner.handleKey({ key, ctrlKey: false, metaKey: false, altKey: false });
    };

    for (const char of '6001') press(char, 30);
    expect(press('Enter', 1)).toEqual(scan('6001'));

    for (const char of '6001') press(char, 60);
    expect(press('Enter', 1)).toEqual(pass);

    press('7', 10);
    press('8', 10);
    scanner.reset();
    press('9', 10);
    expect(press('Enter', 1)).toEqual(pass);
  });
});
