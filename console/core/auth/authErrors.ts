/** The texts the authentication screens show for a failed backend request. */
import { isApiError } from '../api/apiError';
import { isRecord } from '../json';

/** The body's `error` when the backend sent one, else the screen's own sentence. */
export function bodyErrorText(error: unknown, fallback: string): string {
  const data = isApiError(error) ? error.response?.data : undefined;
  const text = isRecord(data) ? data.error : undefined;
  return typeof text === 'string' && text.trim() !== '' ? text : fallback;
}
