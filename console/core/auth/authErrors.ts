/** The texts the authentication screens show for a failed backend request. */
import { apiErrorText, isApiError } from '../api/apiError';
import { isRecord } from '../json';

export const SERVER_UNREACHABLE = 'Cannot reach the server. Check your connection and try again.';

/**
 * True when the request got no answer at all: the network failed or the time-out ran out.
 * Signing in and registering have no offline path, so the person is told that, rather
 * than that a code failed or a password was wrong.
 */
export function serverUnreachable(error: unknown): boolean {
  return (
    isApiError(error) &&
    error.response === undefined &&
    (error.kind === 'network' || error.kind === 'timeout')
  );
}

/** The body's `error` when the backend sent one, else `fallback`. */
export function bodyErrorText(error: unknown, fallback: string): string {
  const data = isApiError(error) ? error.response?.data : undefined;
  const text = isRecord(data) ? data.error : undefined;
  return typeof text === 'string' && text.trim() !== '' ? text : fallback;
}

/** What a screen shows for a failed request: the unreachable text, else the body's `error`, else `fallback`. */
export function failureText(error: unknown, fallback: string): string {
  return serverUnreachable(error) ? SERVER_UNREACHABLE : bodyErrorText(error, fallback);
}

/** As `failureText`, with the body's `message` read after its `error`. */
export function failureTextWithMessage(error: unknown, fallback: string): string {
  return serverUnreachable(error) ? SERVER_UNREACHABLE : apiErrorText(error, fallback);
}
