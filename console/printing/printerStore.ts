/**
 * `usePrinterStore`: the till's printer profile in memory, read from and written to
 * "pos_printer_config" on this device. It belongs to the till, not to the account, so
 * signing out leaves it in place.
 */
import { create, type StoreApi, type UseBoundStore } from 'zustand';
import { readLocal, writeLocal } from '../core/platform/localStore';
import {
  DEFAULT_PRINTER_CONFIG,
  parsePrinterProfile,
  PRINTER_CONFIG_KEY,
  type PrinterProfile,
} from './printerProfile';

export interface TextStorage {
  read(key: string): string | null;
  write(key: string, value: string): boolean;
}

export interface PrinterState {
  profile: PrinterProfile;
  /** True once the stored profile has been read (whatever it held). */
  hydrated: boolean;
  /** Reads the stored profile again; the point of sale and the settings screen call it on entry. */
  hydrate(): void;
  /** Overlays the fields on the profile and stores the whole profile at once. */
  update(partial: Partial<PrinterProfile>): void;
  /** Stores and publishes the defaults. */
  reset(): void;
}

export function createPrinterStore(storage: TextStorage): UseBoundStore<StoreApi<PrinterState>> {
  return create<PrinterState>()((set, get) => {
    const save = (profile: PrinterProfile) => {
      set({ profile, hydrated: true });
      if (!storage.write(PRINTER_CONFIG_KEY, JSON.stringify(profile))) {
        console.warn('[printing] Could not store the printer profile');
      }
    };
    return {
      profile: { ...DEFAULT_PRINTER_CONFIG },
      hydrated: false,
      hydrate() {
        const { profile, problems } = parsePrinterProfile(storage.read(PRINTER_CONFIG_KEY));
        for (const problem of problems) console.warn(`[printing] Ignored ${problem}`);
        set({ profile, hydrated: true });
      },
      update(partial) {
        // Changing a field before the stored profile was read would write the defaults
        // over every other stored field.
        if (!get().hydrated) get().hydrate();
        const fields: [string, unknown][] = Object.entries(partial);
        const changes = Object.fromEntries(fields.filter(([, value]) => value !== undefined));
        save({ ...get().profile, ...changes });
      },
      reset() {
        save({ ...DEFAULT_PRINTER_CONFIG });
      },
    };
  });
}

export const usePrinterStore = createPrinterStore({ read: readLocal, write: writeLocal });

export const usePrinterProfile = () => usePrinterStore((state) => state.profile);
export const usePrinterHydrated = () => usePrinterStore((state) => state.hydrated);
