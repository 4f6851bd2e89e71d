import { beforeEach, describe, expect, it, vi } from 'vitest';
import {
  discardUnsaved,
  LEGACY_OWNER,
  saveUnsaved,
  useUnsavedChangesStore,
} from './unsavedChangesStore';

const store = () => useUnsavedChangesStore.getState();

function handlers() {
  return { onSave: vi.fn(), onDiscard: vi.fn() };
}

beforeEach(() => {
  store().clear();
});

describe('the unsaved-changes stack', () => {
  it('serves the screen that registered last, then the one below once it releases', async () => {
    const product = handlers();
    const variant = handlers();
    store().setUnsaved(true, product, 'product');
    store().setUnsaved(true, variant, 'variant');

    await saveUnsaved();
    expect(variant.onSave).toHaveBeenCalledTimes(1);
    expect(product.onSave).not.toHaveBeenCalled();

    store().release('variant');
    await saveUnsaved();
    expect(product.onSave).toHaveBeenCalledTimes(1);
    expect(store().isDirty).toBe(true);

    store().release('product');
    expect(store().isDirty).toBe(false);
    expect(store().onSave).toBeNull();
  });

  it('moves an owner that registers again to the top, keeping one entry per owner', async () => {
    const first = handlers();
    const second = handlers();
    const again = handlers();
    store().setUnsaved(true, first, 'a');
    store().setUnsaved(true, second, 'b');
    store().setUnsaved(true, again, 'a');

    expect(store().stack.map((entry) => entry.ownerId)).toEqual(['b', 'a']);
    await discardUnsaved();
    expect(again.onDiscard).toHaveBeenCalledTimes(1);
    expect(first.onDiscard).not.toHaveBeenCalled();
  });

  it('drops an owner that reports clean, and files an unnamed one as legacy', () => {
    store().setUnsaved(true, handlers());
    expect(store().stack.map((entry) => entry.ownerId)).toEqual([LEGACY_OWNER]);
    store().setUnsaved(false, handlers());
    expect(store().isDirty).toBe(false);
  });

  it('ends saving when the stack empties, and refuses a second save while one runs', async () => {
    let finish: () => void = () => undefined;
    const slow = {
      onSave: vi.fn(() => new Promise<void>((resolve) => (finish = resolve))),
      onDiscard: vi.fn(),
    };
    store().setUnsaved(true, slow, 'editor');

    const saving = saveUnsaved();
    expect(store().isSaving).toBe(true);
    await saveUnsaved();
    await discardUnsaved();
    expect(slow.onSave).toHaveBeenCalledTimes(1);
    expect(slow.onDiscard).not.toHaveBeenCalled();

    // The screen releases itself once saved; the bar is no longer busy.
    store().release('editor');
    expect(store().isSaving).toBe(false);
    finish();
    await saving;
    expect(store().isSaving).toBe(false);
  });

  it('clears a failed save so the bar can be pressed again', async () => {
    store().setUnsaved(
      true,
      { onSave: () => Promise.reject(new Error('offline')), onDiscard: vi.fn() },
      'x',
    );
    await expect(saveUnsaved()).rejects.toThrow('offline');
    expect(store().isSaving).toBe(false);
    expect(store().isDirty).toBe(true);
  });
});
