import { ArrowDown, ArrowUp, Eye, EyeOff, GripVertical } from 'lucide-react';
import { useState } from 'react';
import { IconButton, cx } from '../ui';
import { columnInfo, type ColumnChoice, type OrderColumnKey } from './orderColumns';

export interface ColumnsPanelProps {
  readonly columns: readonly ColumnChoice[];
  readonly onToggle: (key: OrderColumnKey) => void;
  readonly onMove: (from: number, to: number) => void;
}

/** Every column with an eye toggle; rows are dragged (or moved with the arrows) to reorder. */
export function ColumnsPanel({ columns, onToggle, onMove }: ColumnsPanelProps) {
  const [dragged, setDragged] = useState<number | null>(null);
  return (
    <ol className="orders-columns">
      {columns.map((choice, index) => {
        const heading = columnInfo(choice.key).heading;
        return (
          <li
            key={choice.key}
            className={cx(
              'orders-columns__row',
              dragged === index && 'orders-columns__row--dragged',
            )}
            draggable
            onDragStart={(event) => {
              event.dataTransfer.effectAllowed = 'move';
              setDragged(index);
            }}
            onDragOver={(event) => {
              if (dragged !== null) event.preventDefault();
            }}
            onDrop={(event) => {
              event.preventDefault();
              if (dragged !== null) onMove(dragged, index);
              setDragged(null);
            }}
            onDragEnd={() => {
              setDragged(null);
            }}
          >
            <GripVertical className="orders-columns__grip" aria-hidden="true" />
            <span className={cx('orders-columns__name', !choice.shown && 'orders-muted')}>
              {heading}
            </span>
            <IconButton
              size="sm"
              aria-label={`Move ${heading} up`}
              icon={<ArrowUp />}
              disabled={index === 0}
              onClick={() => {
                onMove(index, index - 1);
              }}
            />
            <IconButton
              size="sm"
              aria-label={`Move ${heading} down`}
              icon={<ArrowDown />}
              disabled={index === columns.length - 1}
              onClick={() => {
                onMove(index, index + 1);
              }}
            />
            <IconButton
              size="sm"
              aria-label={choice.shown ? `Hide ${heading}` : `Show ${heading}`}
              aria-pressed={choice.shown}
              icon={choice.shown ? <Eye /> : <EyeOff />}
              onClick={() => {
                onToggle(choice.key);
              }}
            />
          </li>
        );
      })}
    </ol>
  );
}
