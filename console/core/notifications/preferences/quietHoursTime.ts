/** The Do Not Disturb times ("HH:MM") as the screen's hour and minute choices, and the zones. */

const pad = (value: number) => String(value).padStart(2, '0');

export const HOURS: readonly string[] = Array.from({ length: 24 }, (_, hour) => pad(hour));
export const MINUTES: readonly string[] = Array.from({ length: 60 }, (_, minute) => pad(minute));

export interface TimeParts {
  hour: string;
  minute: string;
}

/** The parts of a stored time; empty parts for an empty or unreadable one. */
export function splitTime(time: string): TimeParts {
  const match = /^(\d{2}):(\d{2})$/.exec(time);
  if (match === null) return { hour: '', minute: '' };
  const [, hour = '', minute = ''] = match;
  return {
    hour: HOURS.includes(hour) ? hour : '',
    minute: MINUTES.includes(minute) ? minute : '',
  };
}

/**
 * The stored time after one part was chosen. Choosing the hour of an unset time gives
 * minute "00", and the other way round, so a half-chosen time is still a valid one.
 */
export function joinTime(parts: Partial<TimeParts>, current: string): string {
  const before = splitTime(current);
  const hour = parts.hour ?? before.hour;
  const minute = parts.minute ?? before.minute;
  if (hour === '' && minute === '') return '';
  return `${hour === '' ? '00' : hour}:${minute === '' ? '00' : minute}`;
}

/** Used where the platform cannot list its zones. */
export const FALLBACK_TIME_ZONES: readonly string[] = [
  'UTC',
  'Africa/Nairobi',
  'Africa/Cairo',
  'Europe/London',
  'Europe/Paris',
  'Asia/Dubai',
  'Asia/Riyadh',
  'Asia/Kolkata',
  'America/New_York',
  'America/Los_Angeles',
];

export function timeZoneChoices(): readonly string[] {
  try {
    const supported = (
      Intl as { supportedValuesOf?: (key: string) => string[] }
    ).supportedValuesOf?.('timeZone');
    if (supported !== undefined && supported.length > 0) return supported;
  } catch {
    // An engine that knows the function but not the key: use the short list.
  }
  return FALLBACK_TIME_ZONES;
}

/** The device's zone, "UTC" when it cannot be told. */
export function deviceTimeZone(): string {
  try {
    const zone = Intl.DateTimeFormat().resolvedOptions().timeZone;
    return zone !== '' ? zone : 'UTC';
  } catch {
    return 'UTC';
  }
}
