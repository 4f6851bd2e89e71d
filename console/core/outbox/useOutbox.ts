import { useSyncExternalStore } from 'react';
import { outboxEntries, subscribeOutbox, type OutboxEntry } from './outbox';

/** The queued changes, re-rendered on every outbox change. */
export function useOutbox(): readonly OutboxEntry[] {
  return useSyncExternalStore(subscribeOutbox, outboxEntries, outboxEntries);
}
