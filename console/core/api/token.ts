/** The session token: where it is read from and when it counts as expired. */
import { isRecord } from '../json';
import { readLocal } from '../platform/localStore';

export const AUTH_TOKEN_KEY = 'auth_token';

/** A 401 for a token that expired less than this long ago does not end the session. */
export const EXPIRY_GRACE_MS = 5_000;

/** The stored session token, read anew on every call. */
export function getToken(): Promise<string | null> {
  const token = readLocal(AUTH_TOKEN_KEY);
  return Promise.resolve(token === null || token === '' ? null : token);
}

/** The token in an Authorization header value: without a leading "Bearer " (any case). */
export function tokenFromAuthorizationHeader(value: string): string {
  return value.replace(/^bearer\s*/i, '');
}

function decodeBase64Url(segment: string): string | null {
  try {
    const base64 = segment.replace(/-/g, '+').replace(/_/g, '/');
    const padded = base64 + '='.repeat((4 - (base64.length % 4)) % 4);
    const binary = atob(padded);
    const bytes = Uint8Array.from(binary, (char) => char.charCodeAt(0));
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return null;
  }
}

/**
 * Whether a JSON web token counts as expired: empty, malformed, without a numeric `exp`,
 * or with `exp` more than the grace period before `nowMs`.
 */
export function isTokenExpired(token: string, nowMs: number): boolean {
  if (token === '') return true;
  const payload = token.split('.')[1];
  if (payload === undefined) return true;
  const json = decodeBase64Url(payload);
  if (json === null) return true;
  let claims: unknown;
  try {
    claims = JSON.parse(json);
  } catch {
    return true;
  }
  if (!isRecord(claims)) return true;
  const exp = claims.exp;
  if (typeof exp !== 'number' || !Number.isFinite(exp)) return true;
  return exp * 1000 < nowMs - EXPIRY_GRACE_MS;
}
