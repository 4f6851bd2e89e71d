import { createStore } from 'zustand/vanilla';
import { useStore } from 'zustand';

export type ToastTone = 'neutral' | 'success' | 'warning' | 'danger' | 'info';

export interface ToastInput {
  title: string;
  description?: string;
  tone?: ToastTone;
  /** Milliseconds before it hides itself; danger toasts stay longer by default. */
  duration?: number;
  action?: { label: string; onAction: () => void };
}

export interface ToastEntry extends Required<Pick<ToastInput, 'title' | 'tone' | 'duration'>> {
  id: number;
  description?: string;
  action?: ToastInput['action'];
  /** False once dismissed; the entry stays until the next toast so its exit can play. */
  open: boolean;
}

/** How many toasts show at once; an older one closes when a newer one arrives. */
export const MAX_OPEN_TOASTS = 3;
const DEFAULT_DURATION = 5000;
const DANGER_DURATION = 8000;

interface ToastState {
  toasts: readonly ToastEntry[];
  nextId: number;
}

const toastStore = createStore<ToastState>(() => ({ toasts: [], nextId: 1 }));

/** Shows a toast; returns its id for `dismissToast`. */
export function toast(input: ToastInput | string): number {
  const fields = typeof input === 'string' ? { title: input } : input;
  const tone = fields.tone ?? 'neutral';
  const { nextId, toasts } = toastStore.getState();
  const entry: ToastEntry = {
    ...fields,
    id: nextId,
    tone,
    duration: fields.duration ?? (tone === 'danger' ? DANGER_DURATION : DEFAULT_DURATION),
    open: true,
  };
  // Closed toasts have finished (or are finishing) their exit; drop them now.
  const kept = [...toasts.filter((item) => item.open), entry];
  const overflow = kept.length - MAX_OPEN_TOASTS;
  toastStore.setState({
    nextId: nextId + 1,
    toasts: kept.map((item, index) => (index < overflow ? { ...item, open: false } : item)),
  });
  return entry.id;
}

/** Closes a toast (no-op for an unknown or already closed id). */
export function dismissToast(id: number): void {
  const { toasts } = toastStore.getState();
  if (!toasts.some((item) => item.id === id && item.open)) return;
  toastStore.setState({
    toasts: toasts.map((item) => (item.id === id ? { ...item, open: false } : item)),
  });
}

/** Removes every toast at once, e.g. when the seller signs out. */
export function clearToasts(): void {
  toastStore.setState({ toasts: [] });
}

export function getToasts(): readonly ToastEntry[] {
  return toastStore.getState().toasts;
}

export function useToasts(): readonly ToastEntry[] {
  return useStore(toastStore, (state) => state.toasts);
}
