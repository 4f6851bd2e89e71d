import { describe, expect, it } from 'vitest';
import { discardQuestion } from './signOutQuestions';

describe('discardQuestion', () => {
  it.each([
    [
      { sales: 1, otherChanges: 0 },
      '1 sale made on this device has not reached Kovrin yet. Logging out now deletes it from this device.',
    ],
    [
      { sales: 3, otherChanges: 0 },
      '3 sales made on this device have not reached Kovrin yet. Logging out now deletes them from this device.',
    ],
    [
      { sales: 0, otherChanges: 1 },
      '1 other change made on this device has not reached Kovrin yet. Logging out now deletes it from this device.',
    ],
    [
      { sales: 1, otherChanges: 1 },
      '1 sale and 1 other change made on this device have not reached Kovrin yet. Logging out now deletes them from this device.',
    ],
    [
      { sales: 2, otherChanges: 5 },
      '2 sales and 5 other changes made on this device have not reached Kovrin yet. Logging out now deletes them from this device.',
    ],
  ])('names %j', (unsynced, message) => {
    expect(discardQuestion(unsynced).message).toBe(message);
  });

  it('says the queued sales could not be counted when the stored queue was unreadable', () => {
    expect(discardQuestion({ sales: 0, otherChanges: 0, uncounted: true })).toEqual({
      title: 'Unsynced work will be lost',
      message:
        'The sales queued on this device could not be counted: the stored queue could not be ' +
        'read. Logging out now deletes them from this device.',
      confirmLabel: 'Log out anyway',
      cancelLabel: 'Stay signed in',
    });
  });
});
