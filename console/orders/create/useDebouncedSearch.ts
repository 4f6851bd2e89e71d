/**
 * A backend search that follows a typed text: 300 ms after the last keystroke, and only
 * the newest search's answer is kept (a slow older one never overwrites it). A failed
 * search shows as an empty list.
 */
import { useEffect, useState } from 'react';
import { cancelTimer, startTimer } from '../../core/platform/clock';

export const SEARCH_DEBOUNCE_MS = 300;

export interface DebouncedSearch<T> {
  results: readonly T[];
  /** The shown results are not yet those of the current text. */
  loading: boolean;
}

/** `run` must be stable (a module function): a new one starts a new search. */
export function useDebouncedSearch<T>(
  search: string,
  run: (search: string) => Promise<readonly T[]>,
): DebouncedSearch<T> {
  const [answer, setAnswer] = useState<{ search: string | null; results: readonly T[] }>({
    search: null,
    results: [],
  });
  useEffect(() => {
    let current = true;
    const timer = startTimer(SEARCH_DEBOUNCE_MS, () => {
      run(search).then(
        (results) => {
          if (current) setAnswer({ search, results });
        },
        () => {
          if (current) setAnswer({ search, results: [] });
        },
      );
    });
    return () => {
      current = false;
      cancelTimer(timer);
    };
  }, [search, run]);
  return { results: answer.results, loading: answer.search !== search };
}
