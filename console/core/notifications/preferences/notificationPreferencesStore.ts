/**
 * The notification preferences screen's state: the event catalogue, the preferences as
 * the backend last saved them, and the draft the seller is editing.
 */
import { create } from 'zustand';
import { notificationPreferencesAPI } from '../../api/facades/contentAPI';
import { errorText } from '../errorText';
import {
  isPreferencesDirty,
  parseCatalog,
  parsePreferences,
  validatePreferences,
  withDefaultChannel,
  withEventChannel,
  withEventReset,
  withQuietHours,
  withWhatsappSource,
  defaultPreferences,
  type Channel,
  type Language,
  type NotificationEvent,
  type NotificationPreferences,
  type OrderSource,
  type QuietHours,
  type SaveRefusal,
} from './preferencesModel';
import { deviceTimeZone } from './quietHoursTime';

export type SaveOutcome =
  | { status: 'saved'; message: string }
  | { status: 'refused'; refusal: SaveRefusal }
  | { status: 'failed'; message: string }
  | { status: 'busy' };

export interface NotificationPreferencesState {
  catalog: NotificationEvent[];
  serverPrefs: NotificationPreferences | null;
  draft: NotificationPreferences | null;
  isLoading: boolean;
  isSaving: boolean;
  error: string | null;
  /** Why the last save was refused; cleared by the next edit or save. */
  refusal: SaveRefusal | null;
  refresh: () => Promise<void>;
  save: () => Promise<SaveOutcome>;
  setLanguage: (language: Language) => void;
  setDefaultsChannel: (channel: Channel, on: boolean) => void;
  setEventChannel: (eventId: string, channel: Channel, on: boolean) => void;
  resetEventChannels: (eventId: string) => void;
  setQuietHours: (change: Partial<QuietHours>) => void;
  toggleNewOrderWhatsAppSource: (source: OrderSource, on: boolean) => void;
  resetDraft: () => void;
  isDirty: () => boolean;
}

let loads = 0;

export const useNotificationPreferencesStore = create<NotificationPreferencesState>()((
  set,
  get,
) => {
  /** Applies an edit to the draft; edits before anything loaded have nothing to change. */
  const edit = (change: (draft: NotificationPreferences) => NotificationPreferences) => {
    const { draft } = get();
    if (draft !== null) set({ draft: change(draft), refusal: null });
  };

  return {
    catalog: [],
    serverPrefs: null,
    draft: null,
    isLoading: false,
    isSaving: false,
    error: null,
    refusal: null,

    async refresh() {
      // Only the latest load may fill the screen: reopening it starts a new one.
      loads += 1;
      const load = loads;
      set({ isLoading: true, error: null, refusal: null });
      try {
        const [catalog, preferences] = await Promise.all([
          notificationPreferencesAPI.catalog(),
          notificationPreferencesAPI.get(),
        ]);
        if (load !== loads) return;
        const saved = parsePreferences(preferences);
        set({ catalog: parseCatalog(catalog), serverPrefs: saved, draft: structuredClone(saved) });
      } catch (error) {
        if (load !== loads) return;
        set({ error: errorText(error, 'Failed to load notification preferences') });
      } finally {
        if (load === loads) set({ isLoading: false });
      }
    },

    async save() {
      const { draft, isSaving } = get();
      if (isSaving) return { status: 'busy' };
      const toSave = draft ?? defaultPreferences();
      const refusal = validatePreferences(toSave);
      if (refusal !== null) {
        set({ refusal });
        return { status: 'refused', refusal };
      }
      set({ isSaving: true, refusal: null });
      try {
        const answer = parsePreferences(await notificationPreferencesAPI.update({ ...toSave }));
        set({ serverPrefs: answer, draft: structuredClone(answer) });
        return { status: 'saved', message: 'Notification preferences saved.' };
      } catch (error) {
        return {
          status: 'failed',
          message: errorText(error, "Couldn't save preferences. Please try again."),
        };
      } finally {
        set({ isSaving: false });
      }
    },

    setLanguage(language) {
      edit((draft) => ({ ...draft, language }));
    },
    setDefaultsChannel(channel, on) {
      edit((draft) => withDefaultChannel(draft, channel, on));
    },
    setEventChannel(eventId, channel, on) {
      edit((draft) => withEventChannel(draft, eventId, channel, on));
    },
    resetEventChannels(eventId) {
      edit((draft) => withEventReset(draft, eventId));
    },
    setQuietHours(change) {
      edit((draft) => withQuietHours(draft, change, deviceTimeZone()));
    },
    toggleNewOrderWhatsAppSource(source, on) {
      edit((draft) => withWhatsappSource(draft, source, on));
    },
    resetDraft() {
      const { serverPrefs } = get();
      set({ draft: serverPrefs === null ? null : structuredClone(serverPrefs), refusal: null });
    },
    isDirty() {
      const { draft, serverPrefs } = get();
      return isPreferencesDirty(draft, serverPrefs);
    },
  };
});
