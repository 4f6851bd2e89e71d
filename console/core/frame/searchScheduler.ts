/**
 * Runs a search once typing pauses. Each new query restarts the wait, and the answer to
 * a query that has since been replaced is dropped, so results never jump backwards.
 */
import { cancelTimer, startTimer, type TimerId } from '../platform/clock';
import { SEARCH_MIN_LENGTH } from './paletteSearch';

export interface SearchScheduler {
  /** The field's text changed. */
  update(query: string): void;
  /** Stops the wait and ignores any answer still on its way. */
  dispose(): void;
}

export function createSearchScheduler<T>({
  delayMs,
  search,
  onResults,
}: {
  delayMs: number;
  search: (query: string) => Promise<T>;
  onResults: (query: string, results: T) => void;
}): SearchScheduler {
  let timer: TimerId | null = null;
  let generation = 0;

  const stop = () => {
    cancelTimer(timer);
    timer = null;
    generation += 1;
  };

  return {
    update(query) {
      stop();
      const trimmed = query.trim();
      if (trimmed.length < SEARCH_MIN_LENGTH) return;
      const asked = generation;
      timer = startTimer(delayMs, () => {
        timer = null;
        void search(trimmed).then((results) => {
          if (asked === generation) onResults(trimmed, results);
        });
      });
    },
    dispose: stop,
  };
}
