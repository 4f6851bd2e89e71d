/**
 * The kiosk's exit PIN and the switching of kiosk mode on and off.
 *
 * The PIN is kept only as a salted PBKDF2-SHA-256 digest ("v1:<salt hex>:<digest hex>"),
 * so reading the device's storage does not give the digits away. Five wrong PINs in a
 * row lock the pad for 30 s, which keeps a customer from trying all 10,000 PINs at the
 * screen.
 */
import {
  KIOSK_ACTIVE_KEY,
  KIOSK_EXIT_PIN_KEY,
  useKioskStore,
} from '../../../core/frame/kioskState';
import { now } from '../../../core/platform/clock';
import { readLocal, writeLocal } from '../../../core/platform/localStore';

export const PIN_LENGTH = 4;
/** A complete PIN is taken this long after its last digit, so the fourth dot shows first. */
export const PIN_SUBMIT_DELAY_MS = 120;
export const MAX_WRONG_PINS = 5;
export const PIN_LOCKOUT_MS = 30_000;

const DIGEST_VERSION = 'v1';
const PBKDF2_ITERATIONS = 100_000;
const SALT_BYTES = 16;
const DIGEST_BITS = 256;

export const NO_EXIT_PIN = 'No exit PIN set';

/** Where the kiosk keeps its two keys; `localStorage` in the console, a map in tests. */
export interface KioskStorage {
  read: (key: string) => string | null;
  /** False when nothing could be stored. */
  write: (key: string, value: string) => boolean;
}

export const deviceStorage: KioskStorage = { read: readLocal, write: writeLocal };

/** True for exactly four ASCII digits. */
export function isCompletePin(pin: string): boolean {
  return /^\d{4}$/.test(pin);
}

/** The PIN typed so far with one more key: digits only, at most four. */
export function appendPinDigit(pin: string, key: string): string {
  if (!/^\d$/.test(key) || pin.length >= PIN_LENGTH) return pin;
  return pin + key;
}

function toHex(bytes: Uint8Array): string {
  return Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

function fromHex(text: string): Uint8Array<ArrayBuffer> | null {
  if (text.length === 0 || text.length % 2 !== 0 || !/^[0-9a-f]+$/.test(text)) return null;
  const bytes = new Uint8Array(text.length / 2);
  for (let index = 0; index < bytes.length; index += 1) {
    bytes[index] = Number.parseInt(text.slice(index * 2, index * 2 + 2), 16);
  }
  return bytes;
}

async function derive(pin: string, salt: Uint8Array<ArrayBuffer>): Promise<Uint8Array> {
  const key = await crypto.subtle.importKey('raw', new TextEncoder().encode(pin), 'PBKDF2', false, [
    'deriveBits',
  ]);
  const bits = await crypto.subtle.deriveBits(
    { name: 'PBKDF2', hash: 'SHA-256', salt, iterations: PBKDF2_ITERATIONS },
    key,
    DIGEST_BITS,
  );
  return new Uint8Array(bits);
}

/** The stored form of `pin`, with a fresh random salt. */
export async function pinDigest(pin: string): Promise<string> {
  if (!isCompletePin(pin)) throw new Error(`An exit PIN has 4 digits, got ${pin.length}`);
  const salt = crypto.getRandomValues(new Uint8Array(SALT_BYTES));
  return `${DIGEST_VERSION}:${toHex(salt)}:${toHex(await derive(pin, salt))}`;
}

/** Compares every byte whatever the first difference, so timing tells nothing. */
function sameBytes(left: Uint8Array, right: Uint8Array): boolean {
  let difference = left.length ^ right.length;
  for (let index = 0; index < Math.max(left.length, right.length); index += 1) {
    difference |= (left[index] ?? 0) ^ (right[index] ?? 0);
  }
  return difference === 0;
}

/** Whether `pin` matches the stored digest. A digest that cannot be read throws. */
export async function pinMatches(pin: string, stored: string): Promise<boolean> {
  const [version, saltHex, digestHex, ...rest] = stored.split(':');
  const salt = fromHex(saltHex ?? '');
  const expected = fromHex(digestHex ?? '');
  if (version !== DIGEST_VERSION || rest.length > 0 || salt === null || expected === null) {
    throw new Error(`The stored exit PIN is not in a known form (${version ?? 'empty'})`);
  }
  if (!isCompletePin(pin)) return false;
  return sameBytes(await derive(pin, salt), expected);
}

export function hasExitPin(storage: KioskStorage = deviceStorage): boolean {
  const stored = storage.read(KIOSK_EXIT_PIN_KEY);
  return stored !== null && stored !== '';
}

function storeOrThrow(storage: KioskStorage, key: string, value: string): void {
  if (!storage.write(key, value)) throw new Error(`Could not save ${key} on this device`);
}

/**
 * Switches kiosk mode on: with `newPin` its digest replaces the stored one; without, the
 * stored PIN is kept, and there must be one ("No exit PIN set"), or nobody could leave.
 */
export async function startKiosk(
  newPin: string | null,
  storage: KioskStorage = deviceStorage,
  setActive: (active: boolean) => void = (active) => {
    useKioskStore.getState().setActive(active);
  },
): Promise<void> {
  if (newPin !== null) storeOrThrow(storage, KIOSK_EXIT_PIN_KEY, await pinDigest(newPin));
  else if (!hasExitPin(storage)) throw new Error(NO_EXIT_PIN);
  storeOrThrow(storage, KIOSK_ACTIVE_KEY, '1');
  setActive(true);
}

/** What a staff exit attempt came to. */
export type ExitOutcome =
  | { kind: 'exited' }
  | { kind: 'wrong' }
  /** `remainingMs` until the pad takes PINs again. */
  | { kind: 'locked'; remainingMs: number }
  | { kind: 'failed'; error: unknown };

/**
 * Checks staff exit PINs and counts the wrong ones in a row. The count lives as long as
 * the console does; the fifth wrong PIN locks the pad and starts the count afresh.
 */
export class ExitPinGuard {
  private wrongInRow = 0;
  private lockedUntil = 0;

  constructor(
    private readonly storage: KioskStorage = deviceStorage,
    private readonly clock: () => number = now,
    private readonly setActive: (active: boolean) => void = (active) => {
      useKioskStore.getState().setActive(active);
    },
  ) {}

  /** Milliseconds the pad stays locked, 0 when it takes PINs. */
  lockRemainingMs(): number {
    return Math.max(0, this.lockedUntil - this.clock());
  }

  async tryExit(pin: string): Promise<ExitOutcome> {
    const remainingMs = this.lockRemainingMs();
    if (remainingMs > 0) return { kind: 'locked', remainingMs };
    try {
      const stored = this.storage.read(KIOSK_EXIT_PIN_KEY);
      if (stored === null || stored === '') throw new Error(NO_EXIT_PIN);
      if (!(await pinMatches(pin, stored))) return this.wrong();
      storeOrThrow(this.storage, KIOSK_ACTIVE_KEY, '0');
      this.wrongInRow = 0;
      this.setActive(false);
      return { kind: 'exited' };
    } catch (error) {
      return { kind: 'failed', error };
    }
  }

  private wrong(): ExitOutcome {
    this.wrongInRow += 1;
    if (this.wrongInRow < MAX_WRONG_PINS) return { kind: 'wrong' };
    this.wrongInRow = 0;
    this.lockedUntil = this.clock() + PIN_LOCKOUT_MS;
    return { kind: 'locked', remainingMs: PIN_LOCKOUT_MS };
  }
}

/** The till's one guard, so the wrong-PIN count survives closing the dialog. */
export const kioskExitGuard = new ExitPinGuard();

/** Whole seconds left on the lock, as the countdown shows them. */
export function lockoutSeconds(remainingMs: number): number {
  return Math.ceil(remainingMs / 1000);
}

export function lockoutText(remainingMs: number): string {
  return `Too many wrong attempts. Try again in ${lockoutSeconds(remainingMs)}s.`;
}
