import { lazy, type ComponentType, type LazyExoticComponent } from 'react';

/**
 * A screen's code could not be fetched: the file is gone (the program was updated while
 * the window stayed open) or the fetch failed. Nothing but a reload brings it back, since
 * a lazy screen keeps its first answer.
 */
export class ScreenLoadError extends Error {
  override readonly name = 'ScreenLoadError';

  constructor(cause: unknown) {
    super("This screen's code could not be loaded.", { cause });
  }
}

/**
 * A screen taken from an area's module on first render. Every screen of an area names the
 * same `load`, so the area is one chunk, fetched once, however many of its screens there
 * are. A failed fetch rejects with a ScreenLoadError, for the screen boundary to tell
 * apart from a screen that threw.
 */
export function lazyScreen<Area, Props extends object>(
  load: () => Promise<Area>,
  pick: (area: Area) => ComponentType<Props>,
): LazyExoticComponent<ComponentType<Props>> {
  return lazy(() =>
    load().then(
      (area) => ({ default: pick(area) }),
      (error: unknown) => {
        throw new ScreenLoadError(error);
      },
    ),
  );
}
