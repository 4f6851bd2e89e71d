/**
 * The fill rule of a one-time code typed into separate boxes, kept apart from React so
 * it can be checked on its own.
 */

export const CODE_LENGTH = 6;

export interface CodeState {
  digits: readonly string[];
  /** The box that should hold focus next. */
  focus: number;
}

export function emptyCode(length = CODE_LENGTH): string[] {
  return Array.from({ length }, () => '');
}

/**
 * Text typed or pasted into box `index`: its digits fill from that box onward (extra
 * digits are dropped), and focus moves after the last filled box, at most to the last.
 * Text without digits changes nothing.
 */
export function enterCode(digits: readonly string[], index: number, text: string): CodeState {
  const incoming = text.replace(/\D/g, '');
  if (incoming === '') return { digits, focus: index };
  const next = [...digits];
  let position = index;
  for (const digit of incoming) {
    if (position >= next.length) break;
    next[position] = digit;
    position += 1;
  }
  return { digits: next, focus: Math.min(position, next.length - 1) };
}

/** Backspace in box `index`: clears a filled box; in an empty box, moves to the previous one. */
export function eraseCode(digits: readonly string[], index: number): CodeState {
  if (digits[index] !== '') {
    const next = [...digits];
    next[index] = '';
    return { digits: next, focus: index };
  }
  return { digits, focus: Math.max(index - 1, 0) };
}

export function isCodeComplete(digits: readonly string[]): boolean {
  return digits.every((digit) => /^\d$/.test(digit));
}
