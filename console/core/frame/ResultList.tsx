import { useId } from 'react';
import { cx } from '../../ui';
import type { PaletteGroup, PaletteItem } from './paletteList';
import './ResultList.css';

export interface ResultListProps {
  id: string;
  label: string;
  groups: readonly PaletteGroup[];
  /** Index into the groups' items taken in order; -1 for none. */
  highlighted: number;
  onHighlight: (index: number) => void;
  onChoose: (item: PaletteItem) => void;
}

/** The option id of an item, for the search field's aria-activedescendant. */
export function optionId(listId: string, index: number): string {
  return `${listId}-option-${index}`;
}

/**
 * The grouped listbox under a search field. Focus stays in the field; the highlight is
 * announced through aria-activedescendant, and a pointer moves it too.
 */
export function ResultList({
  id,
  label,
  groups,
  highlighted,
  onHighlight,
  onChoose,
}: ResultListProps) {
  const headingPrefix = useId();
  // Where each group's items start in the flat order the highlight counts in.
  const starts = groups.map((_, groupIndex) =>
    groups.slice(0, groupIndex).reduce((sum, group) => sum + group.items.length, 0),
  );
  return (
    <div id={id} role="listbox" aria-label={label} className="result-list">
      {groups.map((group, groupIndex) => {
        const headingId = `${headingPrefix}-group-${groupIndex}`;
        return (
          <div
            key={group.heading}
            role="group"
            aria-labelledby={headingId}
            className="result-list__group"
          >
            <div id={headingId} className="result-list__heading" role="presentation">
              {group.heading}
            </div>
            {group.items.map((item, itemIndex) => {
              const position = (starts[groupIndex] ?? 0) + itemIndex;
              const active = position === highlighted;
              return (
                <div
                  key={item.id}
                  id={optionId(id, position)}
                  role="option"
                  aria-selected={active}
                  className={cx('result-list__option', active && 'result-list__option--active')}
                  onPointerMove={() => {
                    if (!active) onHighlight(position);
                  }}
                  onMouseDown={(event) => {
                    // Keeps focus in the field, so the list does not lose its keyboard.
                    event.preventDefault();
                  }}
                  onClick={() => {
                    onChoose(item);
                  }}
                >
                  <span className="result-list__title">{item.title}</span>
                  {item.subtitle !== '' && (
                    <span className="result-list__subtitle">{item.subtitle}</span>
                  )}
                </div>
              );
            })}
          </div>
        );
      })}
    </div>
  );
}
