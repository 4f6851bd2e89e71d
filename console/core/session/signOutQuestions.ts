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
 * many sales and other changes signing out would throw away.
 */
export function discardQuestion({ sales, otherChanges }: UnsyncedChanges): Question {
  const parts = [
    sales > 0 ? count(sales, 'sale', 'sales') : null,
    otherChanges > 0 ? count(otherChanges, 'other change', 'other changes') : null,
  ].filter((part): part is string => part !== null);
  const single = sales + otherChanges === 1;
  return {
    title: 'Unsynced work will be lost',
    message:
      `${parts.join(' and ')} made on this device ${single ? 'has' : 'have'} not reached ` +
      `Kovrin yet. Logging out now deletes ${single ? 'it' : 'them'} from this device.`,
    confirmLabel: 'Log out anyway',
    cancelLabel: 'Stay signed in',
  };
}
