import { Inbox } from 'lucide-react';
import { useRef, type CSSProperties, type ReactNode } from 'react';
import { EmptyState } from '../display/EmptyState';
import { cx } from '../internal/cx';
import { useRovingVirtualRows } from './useRovingVirtualRows';
import './List.css';

export interface ListProps<Item> {
  /** Names the list for screen readers ("Products"). */
  label: string;
  items: readonly Item[];
  getKey: (item: Item) => string;
  renderItem: (item: Item) => ReactNode;
  /** Height of every item in px (fixed, so long lists stay cheap); 64 by default. */
  itemHeight?: number;
  /** Click, Enter or Space on an item. */
  onItemActivate?: (item: Item) => void;
  selectedKey?: string;
  empty?: ReactNode;
  className?: string;
}

/** A long, virtualised list of rows with one line or two, the narrow-screen sibling of DataTable. */
export function List<Item>({
  label,
  items,
  getKey,
  renderItem,
  itemHeight = 64,
  onItemActivate,
  selectedKey,
  empty,
  className,
}: ListProps<Item>) {
  const scrollRef = useRef<HTMLDivElement>(null);
  const virtual = useRovingVirtualRows({
    scrollRef,
    count: items.length,
    rowHeight: itemHeight,
    onActivate:
      onItemActivate === undefined
        ? undefined
        : (index) => {
            const item = items[index];
            if (item !== undefined) onItemActivate(item);
          },
  });

  if (items.length === 0) {
    return (
      <div className={cx('k-list', 'k-list--empty', className)}>
        {empty ?? <EmptyState size="compact" icon={<Inbox />} title="Nothing here yet" />}
      </div>
    );
  }

  // Runtime geometry (item height, scroll offsets) is the one thing set inline.
  const layout = { '--k-list-item-height': `${itemHeight}px` } as CSSProperties;

  return (
    <div
      ref={scrollRef}
      className={cx('k-list', className)}
      style={layout}
      role="list"
      aria-label={label}
      {...virtual.containerProps}
    >
      <div className="k-list__body" style={{ height: virtual.bodyHeight }}>
        {virtual.items.map((entry) => {
          const item = items[entry.index];
          if (item === undefined) return null;
          const key = getKey(item);
          return (
            <div
              key={key}
              {...virtual.rowProps(entry.index)}
              className={cx(
                'k-list__item',
                onItemActivate !== undefined && 'k-list__item--interactive',
                key === selectedKey && 'k-list__item--selected',
              )}
              role="listitem"
              aria-setsize={items.length}
              aria-posinset={entry.index + 1}
              aria-current={key === selectedKey || undefined}
              style={{ transform: `translateY(${entry.start}px)` }}
            >
              {renderItem(item)}
            </div>
          );
        })}
      </div>
    </div>
  );
}
