import { useEffect, useState } from 'react';
import { NO_RESULTS, SEARCH_MIN_LENGTH, searchBackend, type SearchResults } from './paletteSearch';
import { createSearchScheduler } from './searchScheduler';
import { backendSearchSources } from './searchSources';

export interface BackendSearch {
  results: SearchResults;
  /** A search is waiting for the pause in typing or for its answers. */
  searching: boolean;
}

/**
 * Products, orders and customers matching `query`, searched on the backend once typing
 * has paused for `delayMs`. While a newer query waits, the last results stay on screen.
 */
export function useBackendSearch(query: string, delayMs: number): BackendSearch {
  const [answer, setAnswer] = useState<{ query: string; results: SearchResults } | null>(null);
  const trimmed = query.trim();

  useEffect(() => {
    const scheduler = createSearchScheduler({
      delayMs,
      search: (text) => searchBackend(text, backendSearchSources),
      onResults: (text, results) => {
        setAnswer({ query: text, results });
      },
    });
    scheduler.update(trimmed);
    return () => {
      scheduler.dispose();
    };
  }, [trimmed, delayMs]);

  if (trimmed.length < SEARCH_MIN_LENGTH) return { results: NO_RESULTS, searching: false };
  if (answer?.query !== trimmed) return { results: answer?.results ?? NO_RESULTS, searching: true };
  return { results: answer.results, searching: false };
}
