import { Search } from 'lucide-react';
import { useId, useRef, useState, type KeyboardEvent, type RefObject } from 'react';
import { SearchDialog, Spinner } from '../../ui';
import { moveHighlight, nothingMatches, paletteGroups, type PaletteItem } from './paletteList';
import { ResultList, optionId } from './ResultList';
import { useBackendSearch } from './useBackendSearch';
import './CommandPalette.css';

/** Typing pauses this long before the backend is searched. */
export const PALETTE_SEARCH_DELAY_MS = 250;

export interface CommandPaletteProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** Called with the chosen entry's path once the palette has closed. */
  onChoose: (to: string) => void;
}

/** The command palette: jump to any screen or tool, or find a product, order or customer. */
export function CommandPalette({ open, onOpenChange, onChoose }: CommandPaletteProps) {
  const inputRef = useRef<HTMLInputElement>(null);
  return (
    <SearchDialog
      open={open}
      onOpenChange={onOpenChange}
      title="Command palette"
      initialFocus={inputRef}
      className="command-palette"
    >
      {/* Mounted only while open, so every opening starts with an empty query. */}
      {open && (
        <PaletteBody
          inputRef={inputRef}
          onChoose={(item) => {
            onOpenChange(false);
            onChoose(item.to);
          }}
        />
      )}
    </SearchDialog>
  );
}

function PaletteBody({
  inputRef,
  onChoose,
}: {
  inputRef: RefObject<HTMLInputElement | null>;
  onChoose: (item: PaletteItem) => void;
}) {
  const listId = `palette-${useId().replace(/:/g, '')}`;
  const [query, setQuery] = useState('');
  const [highlighted, setHighlighted] = useState(0);
  const { results, searching } = useBackendSearch(query, PALETTE_SEARCH_DELAY_MS);
  const groups = paletteGroups(query, results);
  const items = groups.flatMap((group) => group.items);
  const current = Math.min(highlighted, items.length - 1);
  const empty = nothingMatches(query, items.length, searching);

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      setHighlighted(moveHighlight(current, items.length, event.key === 'ArrowDown' ? 1 : -1));
    } else if (event.key === 'Enter') {
      const item = items[current];
      if (item !== undefined) {
        event.preventDefault();
        onChoose(item);
      }
    }
  };

  return (
    <>
      <div className="command-palette__field">
        <Search className="command-palette__icon" aria-hidden="true" />
        <input
          ref={inputRef}
          className="command-palette__input"
          type="text"
          role="combobox"
          aria-label="Search or jump to…"
          aria-expanded={items.length > 0}
          aria-controls={listId}
          aria-autocomplete="list"
          aria-activedescendant={current >= 0 ? optionId(listId, current) : undefined}
          placeholder="Search or jump to…"
          autoComplete="off"
          spellCheck={false}
          value={query}
          onChange={(event) => {
            setQuery(event.target.value);
            setHighlighted(0);
          }}
          onKeyDown={onKeyDown}
        />
        {searching && <Spinner size="sm" label="Searching" />}
      </div>
      <div className="command-palette__results">
        <ResultList
          id={listId}
          label="Results"
          groups={groups}
          highlighted={current}
          onHighlight={setHighlighted}
          onChoose={onChoose}
        />
        {empty !== null && <p className="command-palette__empty">{empty}</p>}
      </div>
    </>
  );
}
