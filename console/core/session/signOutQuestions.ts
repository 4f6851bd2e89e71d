/** What the console asks before it signs someone out. */
import type { UnsyncedChanges } from './authStore';

export interface Question {
  title: string;
  message: string;
  confirmLabel: string;
  cancelLabel: string;
}

export const LOG_OUT_QUESTION: Question = {
  title: 'Log out',
  message: 'Are you sure you want to log out?',
  confirmLabel: 'Log out',
  cancelLabel: 'Cancel',
};

function count(n: number, one: string, many: string): string {
  return `${n} ${n === 1 ? one : many}`;
}

/**
 * Asked when queued work could not reach the backend before signing out: it names how
 * many sales and other changes signing out would throw away, or says that they could not
 * be counted when the stored queue could not be read.
 */
export function discardQuestion({ sales, otherChanges, uncounted }: UnsyncedChanges): Question {
  const asked = {
    title: 'Unsynced work will be lost',
    confirmLabel: 'Log out anyway',
    cancelLabel: 'Stay signed in',
  };
  if (uncounted === true) {
    return {
      ...asked,
      message:
        'The sales queued on this device could not be counted: the stored queue could not ' +
        'be read. Logging out now deletes them from this device.',
    };
  }
  const parts = [
    sales > 0 ? count(sales, 'sale', 'sales') : null,
    otherChanges > 0 ? count(otherChanges, 'other change', 'other changes') : null,
  ].filter((part): part is string => part !== null);
  const single = sales + otherChanges === 1;
  return {
    ...asked,
    message:
      `${parts.join(' and ')} made on this device ${single ? 'has' : 'have'} not reached ` +
      `Kovrin yet. Logging out now deletes ${single ? 'it' : 'them'} from this device.`,
  };
}
