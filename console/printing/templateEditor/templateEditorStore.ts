/**
 * `useTemplateEditorStore`: the template being edited: its name, its settings completed
 * from the defaults, its default mark, and whether any of it differs from what was saved.
 * Unsaved edits live only here, never on the device.
 */
import { create } from 'zustand';
import { apiErrorText } from '../../core/api/apiError';
import { documentTypeFromBackend, type DocumentType } from '../templates/documentTypes';
import { hydrateSettings } from '../templates/hydrate';
import { usePrintTemplatesStore } from '../templates/printTemplatesStore';
import { defaultSettings, type TemplateSettings } from '../templates/settings';
import type { PrintTemplate } from '../templates/templateRecord';
import { savedName } from './templateNames';

export const EMPTY_NAME_MESSAGE = "Name can't be empty.";
export const SAVE_FAILED_MESSAGE = 'Save failed. Try again.';

export type EditorStatus = 'loading' | 'ready' | 'missing';

interface SavedState {
  name: string;
  settings: TemplateSettings;
  isDefault: boolean;
}

export interface TemplateEditorState {
  templateId: string | null;
  status: EditorStatus;
  type: DocumentType | null;
  name: string;
  settings: TemplateSettings | null;
  isDefault: boolean;
  /** Something differs from the last save. */
  changed: boolean;
  saving: boolean;
  /** Why the last save did not happen; cleared by the next edit. */
  saveError: string | null;
  saved: SavedState | null;
  /** Opens the template from the template store, listing the templates when it is not there. */
  load: (id: string) => Promise<void>;
  setName: (name: string) => void;
  setDefault: (isDefault: boolean) => void;
  /** Applies an edit to the settings. */
  edit: (change: (settings: TemplateSettings) => TemplateSettings) => void;
  /** Replaces the settings with the type's built-in defaults (unsaved). */
  resetToDefaults: () => void;
  /** Puts back what was last saved. */
  discard: () => void;
  /** Saves name, settings and default mark; false when it could not. */
  save: () => Promise<boolean>;
}

const EMPTY = {
  templateId: null,
  status: 'loading' as EditorStatus,
  type: null,
  name: '',
  settings: null,
  isDefault: false,
  changed: false,
  saving: false,
  saveError: null,
  saved: null,
};

function opened(template: PrintTemplate, type: DocumentType): Partial<TemplateEditorState> {
  const settings = hydrateSettings(type, template.settings);
  return {
    status: 'ready',
    type,
    name: template.name,
    settings,
    isDefault: template.is_default,
    changed: false,
    saveError: null,
    saved: { name: template.name, settings, isDefault: template.is_default },
  };
}

export const useTemplateEditorStore = create<TemplateEditorState>()((set, get) => {
  const change = (fields: Partial<TemplateEditorState>) => {
    if (get().status !== 'ready') return;
    set({ ...fields, changed: true, saveError: null });
  };

  return {
    ...EMPTY,

    async load(id) {
      set({ ...EMPTY, templateId: id });
      const templates = usePrintTemplatesStore.getState();
      let template = templates.getById(id);
      if (template === null) {
        await templates.fetch();
        template = usePrintTemplatesStore.getState().getById(id);
      }
      // Another template was opened while the list loaded.
      if (get().templateId !== id) return;
      const type = template === null ? null : documentTypeFromBackend(template.type);
      if (template === null || type === null) {
        set({ status: 'missing' });
        return;
      }
      set(opened(template, type));
    },

    setName: (name) => {
      change({ name });
    },

    setDefault: (isDefault) => {
      change({ isDefault });
    },

    edit: (apply) => {
      const { settings } = get();
      if (settings !== null) change({ settings: apply(settings) });
    },

    resetToDefaults: () => {
      const { type } = get();
      if (type !== null) change({ settings: defaultSettings(type) });
    },

    discard: () => {
      const { saved } = get();
      if (saved === null) return;
      set({
        name: saved.name,
        settings: saved.settings,
        isDefault: saved.isDefault,
        changed: false,
        saveError: null,
      });
    },

    async save() {
      const { templateId, settings, isDefault, saving, status } = get();
      if (templateId === null || settings === null || saving || status !== 'ready') return false;
      const name = savedName(get().name);
      if (name === null) {
        set({ saveError: EMPTY_NAME_MESSAGE });
        return false;
      }
      set({ saving: true, saveError: null });
      try {
        await usePrintTemplatesStore
          .getState()
          .update(templateId, { name, settings, is_default: isDefault });
        if (get().templateId !== templateId) return true;
        // Edits made while the save ran stay unsaved.
        const current = get();
        const unchanged =
          current.settings === settings &&
          current.isDefault === isDefault &&
          savedName(current.name) === name;
        set({
          saving: false,
          changed: !unchanged,
          name: unchanged ? name : current.name,
          saved: { name, settings, isDefault },
        });
        return true;
      } catch (error) {
        if (get().templateId === templateId) {
          set({ saving: false, saveError: apiErrorText(error, SAVE_FAILED_MESSAGE) });
        }
        return false;
      }
    },
  };
});
