/** The error of a failed backend request. */
import { isRecord } from '../json';

/** What the backend answered: status, headers and the parsed body. */
export interface ApiResponse<T = unknown> {
  status: number;
  headers: Headers;
  data: T;
}

/**
 * - `http`: the backend answered with an error status (`response` is set);
 * - `network`, `timeout`, `aborted`: no answer arrived;
 * - `offline`: not sent because forced offline mode is on.
 */
export type ApiErrorKind = 'http' | 'network' | 'timeout' | 'aborted' | 'offline';

export class ApiError extends Error {
  readonly kind: ApiErrorKind;
  /** Present exactly when the backend answered. */
  readonly response?: ApiResponse;
  readonly method: string;
  readonly url: string;

  constructor(
    message: string,
    details: {
      kind: ApiErrorKind;
      method: string;
      url: string;
      response?: ApiResponse;
      cause?: unknown;
    },
  ) {
    super(message, details.cause === undefined ? undefined : { cause: details.cause });
    this.name = 'ApiError';
    this.kind = details.kind;
    this.method = details.method;
    this.url = details.url;
    if (details.response !== undefined) this.response = details.response;
  }
}

export function isApiError(error: unknown): error is ApiError {
  return error instanceof ApiError;
}

/** The status of the backend's answer, or null when none arrived. */
export function responseStatus(error: unknown): number | null {
  return isApiError(error) ? (error.response?.status ?? null) : null;
}

/**
 * The text a screen shows for a failed request: the body's `error`, else its
 * `message`, else the screen's own fallback.
 */
export function apiErrorText(error: unknown, fallback: string): string {
  const data = isApiError(error) ? error.response?.data : undefined;
  if (isRecord(data)) {
    for (const field of ['error', 'message']) {
      const text = data[field];
      if (typeof text === 'string' && text.trim() !== '') return text;
    }
  }
  return fallback;
}
