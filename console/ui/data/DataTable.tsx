import { Inbox } from 'lucide-react';
import { useRef, type CSSProperties, type ReactNode } from 'react';
import { EmptyState } from '../display/EmptyState';
import { Skeleton } from '../display/Skeleton';
import { cx } from '../internal/cx';
import { useRovingVirtualRows } from './useRovingVirtualRows';
import './DataTable.css';

export interface DataTableColumn<Row> {
  id: string;
  header: string;
  cell: (row: Row) => ReactNode;
  /** A fixed width in px; without it the column shares the space left. */
  width?: number;
  /** The narrowest a flexible column gets before the table scrolls sideways (px). */
  minWidth?: number;
  /** Share of the space left, for flexible columns (default 1). */
  grow?: number;
  /** `end` for amounts and counts. */
  align?: 'start' | 'center' | 'end';
  /** Keeps the header for screen readers only (an actions column). */
  hideHeader?: boolean;
}

export type RowDensity = 'compact' | 'regular' | 'till';

/** Row heights in px; the virtualiser needs them as numbers, the CSS reads them from the table. */
export const ROW_HEIGHTS: Record<RowDensity, number> = { compact: 40, regular: 48, till: 60 };
const HEADER_HEIGHT = 40;
const DEFAULT_MIN_WIDTH = 120;
const SKELETON_ROWS = 6;

export interface DataTableProps<Row> {
  /** Names the table for screen readers ("Orders"). */
  label: string;
  columns: readonly DataTableColumn<Row>[];
  rows: readonly Row[];
  getRowId: (row: Row) => string;
  /** Click, Enter or Space on a row. */
  onRowActivate?: (row: Row) => void;
  /** Marks one row as selected. */
  selectedRowId?: string;
  density?: RowDensity;
  /** Shown instead of rows while the first page loads. */
  loading?: boolean;
  /** Shown when there are no rows (defaults to a plain "No results"). */
  empty?: ReactNode;
  className?: string;
}

/**
 * A table that stays fast with thousands of rows: only the rows in view exist in the
 * page. The header sticks while scrolling, and one row at a time takes keyboard focus.
 * Give it a height (or max-height) through `className`; the default caps it at 70% of the window.
 */
export function DataTable<Row>({
  label,
  columns,
  rows,
  getRowId,
  onRowActivate,
  selectedRowId,
  density = 'regular',
  loading = false,
  empty,
  className,
}: DataTableProps<Row>) {
  const rowHeight = ROW_HEIGHTS[density];
  const shownCount = loading ? 0 : rows.length;
  const scrollRef = useRef<HTMLDivElement>(null);
  const virtual = useRovingVirtualRows({
    scrollRef,
    count: shownCount,
    rowHeight,
    headerHeight: HEADER_HEIGHT,
    onActivate:
      onRowActivate === undefined
        ? undefined
        : (index) => {
            const row = rows[index];
            if (row !== undefined) onRowActivate(row);
          },
  });

  // Runtime geometry (column tracks, row height, scroll offsets) is the one thing set inline.
  const layout = {
    '--k-table-columns': columns.map(columnTrack).join(' '),
    '--k-table-min-width': `${columns.reduce((sum, column) => sum + (column.width ?? column.minWidth ?? DEFAULT_MIN_WIDTH), 0)}px`,
    '--k-table-row-height': `${rowHeight}px`,
    '--k-table-header-height': `${HEADER_HEIGHT}px`,
  } as CSSProperties;

  const alignClass = (column: DataTableColumn<Row>) =>
    column.align !== undefined && column.align !== 'start' && `k-data-table__cell--${column.align}`;

  return (
    <div className={cx('k-data-table', `k-data-table--${density}`, className)} style={layout}>
      <div
        ref={scrollRef}
        className="k-data-table__scroll"
        role="grid"
        aria-label={label}
        aria-rowcount={shownCount + 1}
        aria-colcount={columns.length}
        aria-busy={loading || undefined}
        {...virtual.containerProps}
      >
        <div className="k-data-table__head" role="rowgroup">
          <div className="k-data-table__row k-data-table__row--header" role="row" aria-rowindex={1}>
            {columns.map((column) => (
              <div
                key={column.id}
                className={cx('k-data-table__cell', 'k-data-table__header', alignClass(column))}
                role="columnheader"
              >
                <span className={cx(column.hideHeader === true && 'k-visually-hidden')}>
                  {column.header}
                </span>
              </div>
            ))}
          </div>
        </div>
        <div
          className="k-data-table__body"
          role="rowgroup"
          style={shownCount > 0 ? { height: virtual.bodyHeight } : undefined}
        >
          {loading &&
            Array.from({ length: SKELETON_ROWS }, (_, index) => (
              <div key={index} className="k-data-table__row k-data-table__row--static" role="row">
                {columns.map((column) => (
                  <div key={column.id} className="k-data-table__cell" role="gridcell">
                    <Skeleton width={index % 2 === 0 ? 'three-quarters' : 'half'} />
                  </div>
                ))}
              </div>
            ))}
          {!loading &&
            virtual.items.map((item) => {
              const row = rows[item.index];
              if (row === undefined) return null;
              const id = getRowId(row);
              return (
                <div
                  key={id}
                  {...virtual.rowProps(item.index)}
                  className={cx(
                    'k-data-table__row',
                    'k-data-table__row--body',
                    onRowActivate !== undefined && 'k-data-table__row--interactive',
                    id === selectedRowId && 'k-data-table__row--selected',
                  )}
                  role="row"
                  aria-rowindex={item.index + 2}
                  aria-selected={selectedRowId === undefined ? undefined : id === selectedRowId}
                  style={{ transform: `translateY(${virtual.rowOffset(item.start)}px)` }}
                >
                  {columns.map((column) => (
                    <div
                      key={column.id}
                      className={cx('k-data-table__cell', alignClass(column))}
                      role="gridcell"
                    >
                      {column.cell(row)}
                    </div>
                  ))}
                </div>
              );
            })}
        </div>
      </div>
      {/* Outside the scrolling grid, so it stays in view on a narrow window where the columns scroll sideways. */}
      {!loading && rows.length === 0 && (
        <div className="k-data-table__empty">
          {empty ?? <EmptyState size="compact" icon={<Inbox />} title="No results" />}
        </div>
      )}
    </div>
  );
}

function columnTrack(column: { width?: number; minWidth?: number; grow?: number }): string {
  if (column.width !== undefined) return `${column.width}px`;
  return `minmax(${column.minWidth ?? DEFAULT_MIN_WIDTH}px, ${column.grow ?? 1}fr)`;
}
