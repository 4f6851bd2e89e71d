import { useEffect, useId, useRef } from 'react';
import { useUnsavedChangesStore, type UnsavedHandlers } from './unsavedChangesStore';

/**
 * Keeps an editing screen's entry on the unsaved-changes bar while `dirty` is true and
 * takes it off when the edits are saved or discarded, or the screen goes away. The
 * handlers are read when pressed, so they may change on every render.
 */
export function useUnsavedChanges(dirty: boolean, handlers: UnsavedHandlers): void {
  const ownerId = useId();
  const latest = useRef(handlers);
  useEffect(() => {
    latest.current = handlers;
  });

  useEffect(() => {
    const { setUnsaved, release } = useUnsavedChangesStore.getState();
    setUnsaved(
      dirty,
      {
        onSave: () => latest.current.onSave(),
        onDiscard: () => latest.current.onDiscard(),
      },
      ownerId,
    );
    return () => {
      release(ownerId);
    };
  }, [dirty, ownerId]);
}
