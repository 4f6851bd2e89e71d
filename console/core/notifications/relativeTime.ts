/** How long ago a notification arrived, in the inbox's short form. */

const SECOND = 1000;
const MINUTE = 60 * SECOND;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

/**
 * "just now" under 45 seconds, then "12m ago", "3h ago", "5d ago", and from a week on
 * the local date as short month and day. Times in the future (a clock a little ahead of
 * the backend's) read "just now"; an unreadable time reads as nothing.
 */
export function relativeTime(createdAt: string | null, nowMs: number, locale?: string): string {
  if (createdAt === null) return '';
  const at = Date.parse(createdAt);
  if (Number.isNaN(at)) return '';
  const elapsed = nowMs - at;
  if (elapsed < 45 * SECOND) return 'just now';
  // Between 45 and 60 seconds it is already a minute, never "0m ago".
  if (elapsed < HOUR) return `${Math.max(1, Math.floor(elapsed / MINUTE))}m ago`;
  if (elapsed < DAY) return `${Math.floor(elapsed / HOUR)}h ago`;
  if (elapsed < 7 * DAY) return `${Math.floor(elapsed / DAY)}d ago`;
  return new Date(at).toLocaleDateString(locale, { month: 'short', day: 'numeric' });
}
