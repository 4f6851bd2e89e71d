/** The console's only access to hashing (`crypto.subtle`, offered in secure contexts only). */

export type Sha256Hex = (text: string) => Promise<string>;

/** SHA-256 of UTF-8 text as lower-case hexadecimal, or null where the engine has none. */
export function nativeSha256Hex(): Sha256Hex | null {
  const subtle = (globalThis as { crypto?: { subtle?: SubtleCrypto } }).crypto?.subtle;
  if (subtle === undefined || typeof subtle.digest !== 'function') return null;
  return async (text) => {
    const bytes = await subtle.digest('SHA-256', new TextEncoder().encode(text));
    return Array.from(new Uint8Array(bytes), (byte) => byte.toString(16).padStart(2, '0')).join('');
  };
}
