/** Signed-looking JSON web tokens for tests; only the payload matters to the console. */

export function base64Url(text: string): string {
  const bytes = new TextEncoder().encode(text);
  return btoa(String.fromCharCode(...bytes))
    .replace(/\+/g, '-')
    .replace(/\//g, '_')
    .replace(/=+$/, '');
}

export function jwt(claims: unknown): string {
  return `${base64Url('{"alg":"HS256","typ":"JWT"}')}.${base64Url(JSON.stringify(claims))}.c2ln`;
}

/** A token whose `exp` lies `offsetMs` from now (negative: in the past). */
export function tokenExpiringIn(offsetMs: number, nowMs = Date.now()): string {
  return jwt({ sub: 'seller-1', exp: (nowMs + offsetMs) / 1000 });
}
