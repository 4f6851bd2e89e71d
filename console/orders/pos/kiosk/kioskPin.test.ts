import { describe, expect, it } from 'vitest';
import { KIOSK_ACTIVE_KEY, KIOSK_EXIT_PIN_KEY } from '../../../core/frame/kioskState';
import {
  ExitPinGuard,
  MAX_WRONG_PINS,
  PIN_LOCKOUT_MS,
  appendPinDigit,
  lockoutText,
  pinDigest,
  pinMatches,
  startKiosk,
  type KioskStorage,
} from './kioskPin';

/** Device storage as a map; `full` makes every write fail like a full quota. */
function memoryStorage(initial: Record<string, string> = {}, full = false) {
  const values = new Map(Object.entries(initial));
  const storage: KioskStorage = {
    read: (key) => values.get(key) ?? null,
    write: (key, value) => {
      if (full) return false;
      values.set(key, value);
      return true;
    },
  };
  return { storage, values };
}

function activeRecorder() {
  const calls: boolean[] = [];
  return { calls, setActive: (active: boolean) => calls.push(active) };
}

describe('the exit PIN digest', () => {
  it.each(['0000', '1234', '9999', '4040'])(
    'keeps %s out of the stored text and matches only that PIN',
    async (pin) => {
      const stored = await pinDigest(pin);
      expect(stored).toMatch(/^v1:[0-9a-f]{32}:[0-9a-f]{64}$/);
      expect(stored).not.toContain(pin);
      await expect(pinMatches(pin, stored)).resolves.toBe(true);
      const neighbour = String((Number(pin) + 1) % 10_000).padStart(4, '0');
      await expect(pinMatches(neighbour, stored)).resolves.toBe(false);
      // A stray fifth digit or a short PIN never counts as the PIN.
      await expect(pinMatches(`${pin}0`, stored)).resolves.toBe(false);
      await expect(pinMatches(pin.slice(0, 3), stored)).resolves.toBe(false);
    },
  );

  it('salts each digest afresh, so equal PINs do not give equal texts', async () => {
    const [first, second] = await Promise.all([pinDigest('1234'), pinDigest('1234')]);
    expect(first).not.toBe(second);
  });

  it.each([
    ['the digits themselves', '1234'],
    ['an unknown version', 'v9:00112233445566778899aabbccddeeff:00'],
    ['a salt that is not hex', 'v1:zz:00'],
    ['a missing digest', 'v1:00112233445566778899aabbccddeeff'],
    ['an extra part', 'v1:00:00:00'],
  ])('refuses to read %s as a digest', async (_, stored) => {
    await expect(pinMatches('1234', stored)).rejects.toThrow(/not in a known form/);
  });

  it.each([
    ['', '1', '1'],
    ['123', '4', '1234'],
    ['1234', '5', '1234'],
    ['12', 'a', '12'],
    ['12', '12', '12'],
  ])('typing into %j the key %j gives %j', (pin, key, expected) => {
    expect(appendPinDigit(pin, key)).toBe(expected);
  });
});

describe('starting kiosk mode', () => {
  it('stores the digest of a new PIN and switches kiosk mode on', async () => {
    const { storage, values } = memoryStorage();
    const active = activeRecorder();
    await startKiosk('2580', storage, active.setActive);
    expect(values.get(KIOSK_ACTIVE_KEY)).toBe('1');
    await expect(pinMatches('2580', values.get(KIOSK_EXIT_PIN_KEY) ?? '')).resolves.toBe(true);
    expect(active.calls).toEqual([true]);
  });

  it('keeps the stored PIN when started without a new one', async () => {
    const stored = await pinDigest('1111');
    const { storage, values } = memoryStorage({ [KIOSK_EXIT_PIN_KEY]: stored });
    await startKiosk(null, storage, activeRecorder().setActive);
    expect(values.get(KIOSK_EXIT_PIN_KEY)).toBe(stored);
    expect(values.get(KIOSK_ACTIVE_KEY)).toBe('1');
  });

  it.each([
    ['no PIN stored and none given', memoryStorage(), null, 'No exit PIN set'],
    ['storage that takes nothing', memoryStorage({}, true), '1234', /Could not save/],
  ])('fails with %s and leaves kiosk mode off', async (_, { storage, values }, pin, message) => {
    const active = activeRecorder();
    await expect(startKiosk(pin, storage, active.setActive)).rejects.toThrow(message);
    expect(values.get(KIOSK_ACTIVE_KEY)).toBeUndefined();
    expect(active.calls).toEqual([]);
  });
});

describe('staff exit', () => {
  async function guardedKiosk(pin: string) {
    const { storage, values } = memoryStorage({
      [KIOSK_EXIT_PIN_KEY]: await pinDigest(pin),
      [KIOSK_ACTIVE_KEY]: '1',
    });
    const clock = { ms: 1_000_000 };
    const active = activeRecorder();
    const guard = new ExitPinGuard(storage, () => clock.ms, active.setActive);
    return { guard, values, clock, active };
  }

  it('locks after five wrong PINs in a row, even against the right PIN, for 30 s', async () => {
    const { guard, values, clock, active } = await guardedKiosk('2468');
    for (let attempt = 1; attempt < MAX_WRONG_PINS; attempt += 1) {
      await expect(guard.tryExit('0000')).resolves.toEqual({ kind: 'wrong' });
    }
    await expect(guard.tryExit('0000')).resolves.toEqual({
      kind: 'locked',
      remainingMs: PIN_LOCKOUT_MS,
    });
    clock.ms += PIN_LOCKOUT_MS - 1;
    await expect(guard.tryExit('2468')).resolves.toEqual({ kind: 'locked', remainingMs: 1 });
    expect(values.get(KIOSK_ACTIVE_KEY)).toBe('1');

    clock.ms += 1;
    expect(guard.lockRemainingMs()).toBe(0);
    await expect(guard.tryExit('2468')).resolves.toEqual({ kind: 'exited' });
    expect(values.get(KIOSK_ACTIVE_KEY)).toBe('0');
    expect(active.calls).toEqual([false]);
  });

  it('starts the count afresh after a lock and after a right PIN', async () => {
    const { guard, clock } = await guardedKiosk('1357');
    for (let attempt = 0; attempt < MAX_WRONG_PINS; attempt += 1) await guard.tryExit('9999');
    clock.ms += PIN_LOCKOUT_MS;
    // Four more wrong ones after the lock are four, not nine.
    for (let attempt = 1; attempt < MAX_WRONG_PINS; attempt += 1) {
      await expect(guard.tryExit('9999')).resolves.toEqual({ kind: 'wrong' });
    }
    await expect(guard.tryExit('1357')).resolves.toEqual({ kind: 'exited' });
    for (let attempt = 1; attempt < MAX_WRONG_PINS; attempt += 1) {
      await expect(guard.tryExit('9999')).resolves.toEqual({ kind: 'wrong' });
    }
  });

  it.each([
    ['no stored PIN', {}],
    ['an unreadable stored PIN', { [KIOSK_EXIT_PIN_KEY]: 'garbage' }],
  ])('fails without exiting on %s', async (_, initial: Record<string, string>) => {
    const { storage, values } = memoryStorage({ ...initial, [KIOSK_ACTIVE_KEY]: '1' });
    const active = activeRecorder();
    const outcome = await new ExitPinGuard(storage, () => 0, active.setActive).tryExit('1234');
    expect(outcome.kind).toBe('failed');
    expect(values.get(KIOSK_ACTIVE_KEY)).toBe('1');
    expect(active.calls).toEqual([]);
  });

  it.each([
    [30_000, 'Too many wrong attempts. Try again in 30s.'],
    [29_001, 'Too many wrong attempts. Try again in 30s.'],
    [29_000, 'Too many wrong attempts. Try again in 29s.'],
    [1, 'Too many wrong attempts. Try again in 1s.'],
  ])('counts %i ms down as %j', (remainingMs, text) => {
    expect(lockoutText(remainingMs)).toBe(text);
  });
});
