import { apiErrorText } from '../api/apiError';

/**
 * The text shown for a failed request: the backend's `error` or `message` when it
 * answered with one, else the error's own message, else the screen's fallback.
 */
export function errorText(error: unknown, fallback: string): string {
  const fromBody = apiErrorText(error, '');
  if (fromBody !== '') return fromBody;
  if (error instanceof Error && error.message.trim() !== '') return error.message;
  return fallback;
}
