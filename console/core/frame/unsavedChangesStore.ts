/**
 * The shared unsaved-changes bar. Editing screens register while they hold edits that are
 * not saved; the bar serves whichever registered last, and falls back to the one below
 * when that screen saves, discards or goes away.
 */
import { create } from 'zustand';

export type UnsavedHandler = () => void | Promise<void>;

export interface UnsavedHandlers {
  onSave: UnsavedHandler;
  onDiscard: UnsavedHandler;
}

export interface UnsavedEntry extends UnsavedHandlers {
  ownerId: string;
}

/** The owner of an entry registered without naming one. */
export const LEGACY_OWNER = '__legacy__';

export interface UnsavedChangesState {
  /** Bottom first; the bar serves the last entry. */
  stack: readonly UnsavedEntry[];
  isDirty: boolean;
  onSave: UnsavedHandler | null;
  onDiscard: UnsavedHandler | null;
  isSaving: boolean;
  setUnsaved: (dirty: boolean, handlers?: UnsavedHandlers, ownerId?: string) => void;
  release: (ownerId: string) => void;
  setSaving: (saving: boolean) => void;
  clear: () => void;
}

type Derived = Pick<UnsavedChangesState, 'stack' | 'isDirty' | 'onSave' | 'onDiscard' | 'isSaving'>;

/** The fields that follow from the stack; saving ends whenever the stack empties. */
function derive(stack: readonly UnsavedEntry[], isSaving: boolean): Derived {
  const top = stack.at(-1);
  return {
    stack,
    isDirty: top !== undefined,
    onSave: top?.onSave ?? null,
    onDiscard: top?.onDiscard ?? null,
    isSaving: top !== undefined && isSaving,
  };
}

export const useUnsavedChangesStore = create<UnsavedChangesState>()((set) => ({
  ...derive([], false),

  setUnsaved(dirty, handlers, ownerId = LEGACY_OWNER) {
    set((state) => {
      const others = state.stack.filter((entry) => entry.ownerId !== ownerId);
      // Marking dirty without handlers would leave the bar with buttons that do nothing.
      const stack =
        dirty && handlers !== undefined ? [...others, { ownerId, ...handlers }] : others;
      return derive(stack, state.isSaving);
    });
  },

  release(ownerId) {
    set((state) =>
      derive(
        state.stack.filter((entry) => entry.ownerId !== ownerId),
        state.isSaving,
      ),
    );
  },

  setSaving(saving) {
    set((state) => ({ isSaving: saving && state.stack.length > 0 }));
  },

  clear() {
    set(derive([], false));
  },
}));

export const useIsDirty = () => useUnsavedChangesStore((state) => state.isDirty);
export const useIsSaving = () => useUnsavedChangesStore((state) => state.isSaving);

/** Runs the top entry's save, with the bar busy until it settles. */
export async function saveUnsaved(): Promise<void> {
  const { onSave, isSaving, setSaving } = useUnsavedChangesStore.getState();
  if (onSave === null || isSaving) return;
  setSaving(true);
  try {
    await onSave();
  } finally {
    setSaving(false);
  }
}

export async function discardUnsaved(): Promise<void> {
  const { onDiscard, isSaving } = useUnsavedChangesStore.getState();
  if (onDiscard === null || isSaving) return;
  await onDiscard();
}
