import { beforeEach, describe, expect, it } from 'vitest';
import { MAX_OPEN_TOASTS, clearToasts, dismissToast, getToasts, toast } from './toastStore';

const openTitles = () =>
  getToasts()
    .filter((item) => item.open)
    .map((item) => item.title);

describe('toast store', () => {
  beforeEach(() => {
    clearToasts();
  });

  it('adds toasts with distinct ids and tone-dependent defaults', () => {
    const saved = toast('Saved');
    const failed = toast({ title: 'Could not print', tone: 'danger' });
    expect(saved).not.toBe(failed);
    expect(getToasts()).toMatchObject([
      { id: saved, title: 'Saved', tone: 'neutral', duration: 5000, open: true },
      { id: failed, title: 'Could not print', tone: 'danger', duration: 8000, open: true },
    ]);
  });

  it(`keeps at most ${MAX_OPEN_TOASTS} open, closing the oldest first`, () => {
    for (const title of ['one', 'two', 'three', 'four', 'five']) toast(title);
    expect(openTitles()).toEqual(['three', 'four', 'five']);
  });

  it('closes a dismissed toast but keeps it for its exit, then drops it on the next toast', () => {
    const first = toast('first');
    toast('second');
    dismissToast(first);
    expect(getToasts().map((item) => [item.title, item.open])).toEqual([
      ['first', false],
      ['second', true],
    ]);
    toast('third');
    expect(getToasts().map((item) => item.title)).toEqual(['second', 'third']);
  });

  it('ignores dismissing an unknown or already closed toast', () => {
    const id = toast('only');
    dismissToast(id);
    const before = getToasts();
    dismissToast(id);
    dismissToast(9999);
    expect(getToasts()).toBe(before);
  });
});
