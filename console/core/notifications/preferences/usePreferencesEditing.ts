import { useCallback } from 'react';
import { toast } from '../../../ui';
import { isPreferencesDirty } from './preferencesModel';
import { useNotificationPreferencesStore } from './notificationPreferencesStore';

export interface PreferencesEditing {
  isDirty: boolean;
  isSaving: boolean;
  /** Saves the draft and tells the seller how it went. */
  save: () => Promise<void>;
  /** Puts the draft back to the saved preferences. */
  discard: () => void;
}

/**
 * The preferences screen's unsaved edits, in the shape the frame's unsaved-changes bar
 * takes: the screen's own Save button and the bar run the same `save`.
 */
export function usePreferencesEditing(): PreferencesEditing {
  const isDirty = useNotificationPreferencesStore((state) =>
    isPreferencesDirty(state.draft, state.serverPrefs),
  );
  const isSaving = useNotificationPreferencesStore((state) => state.isSaving);

  const save = useCallback(async () => {
    const outcome = await useNotificationPreferencesStore.getState().save();
    switch (outcome.status) {
      case 'saved':
        toast({ title: outcome.message, tone: 'success' });
        break;
      case 'refused':
        toast({ title: outcome.refusal.message, tone: 'danger' });
        break;
      case 'failed':
        toast({ title: outcome.message, tone: 'danger' });
        break;
      case 'busy':
        break;
    }
  }, []);

  const discard = useCallback(() => {
    useNotificationPreferencesStore.getState().resetDraft();
  }, []);

  return { isDirty, isSaving, save, discard };
}
