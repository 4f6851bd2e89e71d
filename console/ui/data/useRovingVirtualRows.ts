import { useVirtualizer } from '@tanstack/react-virtual';
import {
  useEffect,
  useRef,
  useState,
  type KeyboardEvent,
  type RefCallback,
  type RefObject,
} from 'react';

interface RovingVirtualRowsOptions {
  /** The scrolling element that holds the rows. */
  scrollRef: RefObject<HTMLElement | null>;
  count: number;
  /** Every row has this height in px; fixed heights keep 10,000 rows cheap to lay out. */
  rowHeight: number;
  /** Height of a sticky header inside the scroll area, so scrolled-to rows are not hidden under it. */
  headerHeight?: number;
  onActivate?: (index: number) => void;
}

/**
 * Renders only the rows in view (plus a few) and moves keyboard focus between them:
 * one row is tabbable at a time, arrows, Page keys, Home and End move it, Enter or
 * Space activates it. A row scrolled out of existence is brought back before focusing.
 */
export function useRovingVirtualRows({
  scrollRef,
  count,
  rowHeight,
  headerHeight = 0,
  onActivate,
}: RovingVirtualRowsOptions) {
  const rowElements = useRef(new Map<number, HTMLElement>());
  const pendingFocus = useRef<number | null>(null);
  const [activeIndex, setActiveIndex] = useState(0);
  const active = Math.min(activeIndex, Math.max(count - 1, 0));

  // The virtualizer is used as a plain hook here (no React Compiler memoisation is applied),
  // which is what this warning is about.
  // eslint-disable-next-line react-hooks/incompatible-library
  const virtualizer = useVirtualizer({
    count,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => rowHeight,
    overscan: 8,
    paddingStart: headerHeight,
    scrollPaddingStart: headerHeight,
  });
  const items = virtualizer.getVirtualItems();

  // The virtualizer keeps the sizes it measured; a new row height (a screen that stays
  // mounted while the window moves between the wide and the narrow layout) must replace them.
  useEffect(() => {
    virtualizer.measure();
  }, [rowHeight, virtualizer]);

  // A row asked for focus before it was rendered: focus it once it is.
  useEffect(() => {
    const index = pendingFocus.current;
    if (index === null) return;
    const element = rowElements.current.get(index);
    if (element !== undefined) {
      pendingFocus.current = null;
      element.focus({ preventScroll: true });
    }
  });

  const focusRow = (index: number) => {
    if (count === 0) return;
    const next = Math.min(Math.max(index, 0), count - 1);
    setActiveIndex(next);
    virtualizer.scrollToIndex(next, { align: 'auto' });
    const element = rowElements.current.get(next);
    if (element === undefined) {
      pendingFocus.current = next;
    } else {
      pendingFocus.current = null;
      element.focus({ preventScroll: true });
    }
  };

  const pageSize = () => {
    const height = scrollRef.current?.clientHeight ?? rowHeight;
    return Math.max(1, Math.floor((height - headerHeight) / rowHeight) - 1);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLElement>) => {
    if (count === 0 || event.altKey || event.ctrlKey || event.metaKey) return;
    const moves: Partial<Record<string, number>> = {
      ArrowDown: active + 1,
      ArrowUp: active - 1,
      PageDown: active + pageSize(),
      PageUp: active - pageSize(),
      Home: 0,
      End: count - 1,
    };
    const target = moves[event.key];
    if (target !== undefined) {
      event.preventDefault();
      focusRow(target);
    } else if ((event.key === 'Enter' || event.key === ' ') && onActivate !== undefined) {
      // Only when a row itself has focus, not a button inside it.
      if ((event.target as HTMLElement).dataset.rowIndex === undefined) return;
      event.preventDefault();
      onActivate(active);
    }
  };

  const activeRendered = items.some((item) => item.index === active);

  return {
    items,
    active,
    /** Body height below the header. */
    bodyHeight: virtualizer.getTotalSize() - headerHeight,
    /** Where a row sits inside the body. */
    rowOffset: (start: number) => start - headerHeight,
    /** The scroll area is tabbable only while the active row is not rendered, to bring it back. */
    containerProps: {
      tabIndex: count > 0 && !activeRendered ? 0 : -1,
      onKeyDown,
      onFocus: (event: { target: unknown; currentTarget: unknown }) => {
        if (event.target === event.currentTarget && count > 0) focusRow(active);
      },
    },
    rowProps: (index: number) => ({
      ref: ((element: HTMLElement | null) => {
        if (element === null) return;
        rowElements.current.set(index, element);
        return () => {
          if (rowElements.current.get(index) === element) rowElements.current.delete(index);
        };
      }) satisfies RefCallback<HTMLElement>,
      tabIndex: index === active ? 0 : -1,
      'data-row-index': index,
      onFocus: () => {
        if (index !== active) setActiveIndex(index);
      },
      onClick: () => {
        if (index !== active) setActiveIndex(index);
        onActivate?.(index);
      },
    }),
  };
}
