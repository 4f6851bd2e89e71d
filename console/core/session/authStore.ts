/**
 * The session store: who is signed in (the seller, and the staff member when one signed
 * in), restoring the session at start, completing a sign-in, permission answers and
 * sign-out. The sync engine runs exactly while a session is held.
 */
import { create } from 'zustand';
import { sellerAPI } from '../api/facades/sellerAPI';
import { getBaseURL, getToken, setOnUnauthorized } from '../api/client';
import { responseStatus } from '../api/apiError';
import { AUTH_TOKEN_KEY } from '../api/token';
import {
  clearOutbox,
  hydrateOutbox,
  isOutboxLoaded,
  outboxSnapshot,
  type OutboxEntry,
} from '../outbox/outbox';
import { readLocal, removeLocal, writeLocal } from '../platform/localStore';
import { clearSyncMeta, pushPending, startSync, stopSync } from '../sync/engine';
import { clearAllTables } from '../tables/syncTables';
import {
  parseSeller,
  parseStaff,
  parseStoredSeller,
  parseStoredStaff,
  type SellerProfile,
  type SignInResult,
  type StaffMember,
} from './sessionRecords';

export const SELLER_DATA_KEY = 'seller_data';
export const STAFF_DATA_KEY = 'staff_data';

/** Changes that a sign-out would discard because they never reached the backend. */
export interface UnsyncedChanges {
  /** Sales taken on this device (order upserts). */
  sales: number;
  /** Every other queued change. */
  otherChanges: number;
  /**
   * True when the stored queue could not be read: sales of earlier sessions may be queued
   * on disk beyond the ones counted, so nobody can say how many a sign-out would delete.
   */
  uncounted?: boolean;
}

export interface LogoutOptions {
  /**
   * `user` (the default): the seller signs out. Queued changes get one more push, and
   * any that are left are discarded only when `confirmDiscard` answers yes.
   * `expired`: the backend ended the session; everything local is cleared at once.
   */
  reason?: 'user' | 'expired';
  confirmDiscard?: (unsynced: UnsyncedChanges) => boolean | Promise<boolean>;
}

export interface AuthState {
  seller: SellerProfile | null;
  token: string | null;
  staff: StaffMember | null;
  isAuthenticated: boolean;
  isLoading: boolean;
  isReady: boolean;
  isStaff: boolean;
  initialize(): Promise<void>;
  completeLogin(result: SignInResult): void;
  loginAsStaff(token: string, staff: StaffMember, seller: SellerProfile): void;
  /** Resolves true once signed out, false when the seller chose to stay signed in. */
  logout(options?: LogoutOptions): Promise<boolean>;
  loadSellerProfile(): Promise<void>;
  setSeller(seller: SellerProfile): void;
  setStaff(staff: StaffMember): void;
  hasPermission(key: string): boolean;
}

type SessionFields = Pick<AuthState, 'seller' | 'token' | 'staff' | 'isStaff'>;

function permits(state: SessionFields, key: string): boolean {
  if (!state.isStaff) return true;
  return state.staff?.permissions.includes(key) ?? false;
}

/**
 * The staff record as the backend sent it, with its permissions reduced to a list of
 * texts; a record of any other shape still makes a staff session, with no permissions.
 */
function checkedStaff(staff: unknown): StaffMember | null {
  if (staff === null || staff === undefined) return null;
  return parseStaff(staff) ?? { permissions: [] };
}

export function countUnsynced(entries: readonly OutboxEntry[]): UnsyncedChanges {
  const sales = entries.filter((entry) => entry.table === 'orders' && entry.op === 'upsert').length;
  return { sales, otherChanges: entries.length - sales };
}

/** A hook for the device's push token; the desktop console has none. */
let unregisterPushToken: () => Promise<void> = () => Promise.resolve();

export function setPushTokenUnregistration(unregister: () => Promise<void>): void {
  unregisterPushToken = unregister;
}

function startEngine(): void {
  void startSync({ getToken, getBaseURL }).catch((error: unknown) => {
    console.warn('[auth] The sync engine could not start', error);
  });
}

async function endSession(): Promise<void> {
  try {
    await unregisterPushToken();
  } catch (error) {
    console.warn('[auth] Could not unregister the push token', error);
  }
  await stopSync();
  // The generation moves first, so answers still in flight for this session are dropped.
  await clearAllTables();
  await clearOutbox();
  await clearSyncMeta();
  removeLocal(AUTH_TOKEN_KEY);
  removeLocal(SELLER_DATA_KEY);
  removeLocal(STAFF_DATA_KEY);
}

let expiring: Promise<boolean> | null = null;

export const useAuthStore = create<AuthState>()((set, get) => {
  const signedOut = {
    seller: null,
    token: null,
    staff: null,
    isAuthenticated: false,
    isStaff: false,
  };

  function signIn(token: string, seller: SellerProfile, given: StaffMember | null): void {
    const staff = checkedStaff(given);
    writeLocal(AUTH_TOKEN_KEY, token);
    writeLocal(SELLER_DATA_KEY, JSON.stringify(seller));
    startEngine();
    if (staff === null) {
      removeLocal(STAFF_DATA_KEY);
    } else {
      writeLocal(STAFF_DATA_KEY, JSON.stringify(staff));
    }
    set({
      token,
      seller,
      staff,
      isAuthenticated: true,
      isStaff: staff !== null,
      isLoading: false,
    });
  }

  async function expire(): Promise<boolean> {
    expiring ??= endSession()
      .then(() => {
        set(signedOut);
        return true;
      })
      .finally(() => {
        expiring = null;
      });
    return expiring;
  }

  return {
    ...signedOut,
    isLoading: false,
    isReady: false,

    async initialize() {
      try {
        const token = readLocal(AUTH_TOKEN_KEY);
        const sellerText = readLocal(SELLER_DATA_KEY);
        const staffText = readLocal(STAFF_DATA_KEY);
        if (token === null || token === '' || sellerText === null) return;
        const seller = parseStoredSeller(sellerText);
        // An unreadable staff record must not turn a staff session into the owner's.
        const staff = staffText === null ? null : parseStoredStaff(staffText);
        if (seller === null || (staffText !== null && staff === null)) return;

        // The stored session is enough to open the console: a backend that takes its time
        // (or never answers) must not hold the start-up screen. The profile refreshes
        // behind it, and a 401 still ends the session.
        set({
          token,
          seller,
          staff,
          isAuthenticated: true,
          isStaff: staff !== null,
          isReady: true,
        });
        startEngine();
        try {
          const profile = parseSeller((await sellerAPI.getProfile()).data);
          if (profile !== null) {
            writeLocal(SELLER_DATA_KEY, JSON.stringify(profile));
            set({ seller: profile });
          }
        } catch (error) {
          // Only the backend's refusal ends a restored session; offline, the till works on.
          if (responseStatus(error) === 401) await expire();
        }
      } catch (error) {
        console.warn('[auth] Could not restore the session', error);
      } finally {
        set({ isReady: true });
      }
    },

    completeLogin({ token, seller, staff }) {
      signIn(token, seller, staff ?? null);
    },

    loginAsStaff(token, staff, seller) {
      signIn(token, seller, staff);
    },

    async logout(options = {}) {
      if (options.reason === 'expired') return expire();
      await pushPending();
      await hydrateOutbox();
      const unsynced: UnsyncedChanges = isOutboxLoaded()
        ? countUnsynced(outboxSnapshot())
        : { ...countUnsynced(outboxSnapshot()), uncounted: true };
      if (unsynced.uncounted === true || unsynced.sales + unsynced.otherChanges > 0) {
        const agreed = (await options.confirmDiscard?.(unsynced)) ?? false;
        if (!agreed) return false;
      }
      await endSession();
      set(signedOut);
      return true;
    },

    async loadSellerProfile() {
      try {
        const profile = parseSeller((await sellerAPI.getProfile()).data);
        if (profile === null) return;
        writeLocal(SELLER_DATA_KEY, JSON.stringify(profile));
        set({ seller: profile });
      } catch {
        // The profile on screen stays as it was.
      }
    },

    setSeller(seller) {
      writeLocal(SELLER_DATA_KEY, JSON.stringify(seller));
      set({ seller });
    },

    setStaff(given) {
      const staff = checkedStaff(given) ?? { permissions: [] };
      writeLocal(STAFF_DATA_KEY, JSON.stringify(staff));
      set({ staff, isStaff: true });
    },

    hasPermission(key) {
      return permits(get(), key);
    },
  };
});

// A 401 on an expired token ends a held session without asking: the backend has already
// ended it, and nothing more can be pushed under it.
setOnUnauthorized(() => {
  if (useAuthStore.getState().isAuthenticated) {
    return useAuthStore.getState().logout({ reason: 'expired' });
  }
  return undefined;
});

export const useSeller = () => useAuthStore((state) => state.seller);
export const useStaff = () => useAuthStore((state) => state.staff);
export const useIsAuthenticated = () => useAuthStore((state) => state.isAuthenticated);
export const useIsAuthReady = () => useAuthStore((state) => state.isReady);
export const useIsAuthLoading = () => useAuthStore((state) => state.isLoading);
export const useIsStaff = () => useAuthStore((state) => state.isStaff);
export const useHasPermission = (key: string) => useAuthStore((state) => permits(state, key));

export const initialize = () => useAuthStore.getState().initialize();
export const completeLogin = (result: SignInResult) => {
  useAuthStore.getState().completeLogin(result);
};
export const loginAsStaff = (token: string, staff: StaffMember, seller: SellerProfile) => {
  useAuthStore.getState().loginAsStaff(token, staff, seller);
};
export const logout = (options?: LogoutOptions) => useAuthStore.getState().logout(options);
export const loadSellerProfile = () => useAuthStore.getState().loadSellerProfile();
export const setSeller = (seller: SellerProfile) => {
  useAuthStore.getState().setSeller(seller);
};
export const setStaff = (staff: StaffMember) => {
  useAuthStore.getState().setStaff(staff);
};
export const hasPermission = (key: string) => useAuthStore.getState().hasPermission(key);
