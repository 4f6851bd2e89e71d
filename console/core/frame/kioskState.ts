/**
 * Whether the point of sale runs as a self-checkout kiosk. While it does, the console
 * keeps the till open: every other path leads back to it.
 */
import { create } from 'zustand';
import { readLocal } from '../platform/localStore';
import { pathSegments } from './pathSegments';

export const KIOSK_ACTIVE_KEY = 'kiosk_active';
export const KIOSK_EXIT_PIN_KEY = 'kiosk_exit_pin';
export const POS_PATH = '/pos';

/** Kiosk mode holds across restarts only with an exit PIN stored to leave it by. */
export function storedKioskActive(read: (key: string) => string | null): boolean {
  const pin = read(KIOSK_EXIT_PIN_KEY);
  return read(KIOSK_ACTIVE_KEY) === '1' && pin !== null && pin !== '';
}

/** The path a kiosk sends the window to, or null when it may stay where it is. */
export function kioskRedirect(pathname: string, kioskActive: boolean): string | null {
  if (!kioskActive) return null;
  return pathSegments(pathname)[0] === 'pos' ? null : POS_PATH;
}

export interface KioskState {
  active: boolean;
  /** Reads the stored state again (once per signed-in session). */
  load: () => void;
  /** For the till: kiosk mode was switched on or off. */
  setActive: (active: boolean) => void;
}

// Read when the console starts, so a kiosk restarted on another path never shows it.
export const useKioskStore = create<KioskState>()((set) => ({
  active: storedKioskActive(readLocal),
  load() {
    set({ active: storedKioskActive(readLocal) });
  },
  setActive(active) {
    set({ active });
  },
}));

export const useKioskActive = () => useKioskStore((state) => state.active);
