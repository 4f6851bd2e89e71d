/**
 * `usePrintTemplatesStore`: the seller's print templates in memory, read from and written
 * to the backend. Documents render with the built-in layouts until it has fetched.
 */
import { create, type StoreApi, type UseBoundStore } from 'zustand';
import { apiErrorText } from '../../core/api/apiError';
import { printTemplateAPI } from '../../core/api/facades/contentAPI';
import type { Body } from '../../core/api/facades/types';
import { BACKEND_TYPE, type DocumentType } from './documentTypes';
import {
  parsePrintTemplate,
  templateForType,
  templatesOfType,
  type PrintTemplate,
} from './templateRecord';

/** The backend operations the store uses; tests hand in their own. */
export interface PrintTemplateBackend {
  list(type?: string): Promise<unknown[]>;
  create(payload: Body): Promise<unknown>;
  update(id: string, payload: Body): Promise<void>;
  delete(id: string): Promise<void>;
}

export interface NewPrintTemplate {
  type: string;
  name: string;
  settings: unknown;
  is_default?: boolean;
}

export type PrintTemplatePatch = Partial<Pick<PrintTemplate, 'name' | 'settings' | 'is_default'>>;

export interface PrintTemplatesState {
  templates: PrintTemplate[];
  isLoading: boolean;
  hasFetched: boolean;
  error: string | null;
  /** Lists the templates (of one document type when given); a failure keeps the list. */
  fetch: (type?: DocumentType) => Promise<void>;
  /**
   * Lists every template once: nothing when a list is already here or on its way. The
   * till asks on every sale and must not send a request each time.
   */
  ensureFetched: () => Promise<void>;
  create: (body: NewPrintTemplate) => Promise<PrintTemplate>;
  update: (id: string, patch: PrintTemplatePatch) => Promise<void>;
  remove: (id: string) => Promise<void>;
  setDefault: (id: string) => Promise<void>;
  getById: (id: string) => PrintTemplate | null;
  getByType: (type: DocumentType) => PrintTemplate[];
  /** The template documents of the type print with, or null for the built-in layout. */
  getDefault: (type: DocumentType) => PrintTemplate | null;
}

/** The list with `is_default` cleared on every other template of the type. */
function soleDefault(templates: readonly PrintTemplate[], keep: PrintTemplate): PrintTemplate[] {
  return templates.map((template) =>
    template._id !== keep._id && template.type === keep.type && template.is_default
      ? { ...template, is_default: false }
      : template,
  );
}

export function createPrintTemplatesStore(
  backend: PrintTemplateBackend = printTemplateAPI,
): UseBoundStore<StoreApi<PrintTemplatesState>> {
  return create<PrintTemplatesState>()((set, get) => ({
    templates: [],
    isLoading: false,
    hasFetched: false,
    error: null,

    fetch: async (type) => {
      set({ isLoading: true, error: null });
      try {
        const listed = await backend.list(type === undefined ? undefined : BACKEND_TYPE[type]);
        const templates = listed.map(parsePrintTemplate).filter((template) => template !== null);
        set({ templates, hasFetched: true });
      } catch (error) {
        set({ error: apiErrorText(error, 'Failed to load templates') });
      } finally {
        set({ isLoading: false });
      }
    },

    ensureFetched: async () => {
      const { hasFetched, isLoading } = get();
      if (hasFetched || isLoading) return;
      await get().fetch();
    },

    create: async (body) => {
      const created = parsePrintTemplate(await backend.create({ ...body }));
      if (created === null) throw new Error('The backend did not return the created template');
      const others = get().templates.filter((template) => template._id !== created._id);
      set({
        templates: created.is_default
          ? soleDefault([created, ...others], created)
          : [created, ...others],
      });
      return created;
    },

    update: async (id, patch) => {
      await backend.update(id, { ...patch });
      const current = get().templates;
      const updated = current.find((template) => template._id === id);
      if (updated === undefined) return;
      const merged = { ...updated, ...patch };
      const templates = current.map((template) => (template._id === id ? merged : template));
      set({ templates: patch.is_default === true ? soleDefault(templates, merged) : templates });
    },

    remove: async (id) => {
      await backend.delete(id);
      set({ templates: get().templates.filter((template) => template._id !== id) });
    },

    setDefault: (id) => get().update(id, { is_default: true }),

    getById: (id) => get().templates.find((template) => template._id === id) ?? null,

    getByType: (type) => templatesOfType(get().templates, type),

    getDefault: (type) => templateForType(get().templates, type),
  }));
}

export const usePrintTemplatesStore = createPrintTemplatesStore();
