import { ArrowLeft, Search } from 'lucide-react';
import { useId, useRef, useState, type KeyboardEvent, type RefObject } from 'react';
import { IconButton, SearchDialog, Spinner } from '../../ui';
import { moveHighlight, nothingMatches, searchGroups, type PaletteItem } from './paletteList';
import { SEARCH_MIN_LENGTH } from './paletteSearch';
import { ResultList, optionId } from './ResultList';
import { useBackendSearch } from './useBackendSearch';
import './NarrowSearch.css';

/** On a phone the search waits a little longer: typing there is slower and costlier. */
export const NARROW_SEARCH_DELAY_MS = 300;

export interface NarrowSearchProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onChoose: (to: string) => void;
}

/** The narrow frame's full-window search over products, orders and customers. */
export function NarrowSearch({ open, onOpenChange, onChoose }: NarrowSearchProps) {
  const inputRef = useRef<HTMLInputElement>(null);
  return (
    <SearchDialog
      open={open}
      onOpenChange={onOpenChange}
      title="Search"
      placement="full"
      initialFocus={inputRef}
      className="narrow-search"
    >
      {open && (
        <NarrowSearchBody
          inputRef={inputRef}
          onClose={() => {
            onOpenChange(false);
          }}
          onChoose={(item) => {
            onOpenChange(false);
            onChoose(item.to);
          }}
        />
      )}
    </SearchDialog>
  );
}

function NarrowSearchBody({
  inputRef,
  onClose,
  onChoose,
}: {
  inputRef: RefObject<HTMLInputElement | null>;
  onClose: () => void;
  onChoose: (item: PaletteItem) => void;
}) {
  const listId = `search-${useId().replace(/:/g, '')}`;
  const [query, setQuery] = useState('');
  const [highlighted, setHighlighted] = useState(-1);
  const { results, searching } = useBackendSearch(query, NARROW_SEARCH_DELAY_MS);
  const groups = searchGroups(results);
  const items = groups.flatMap((group) => group.items);
  const current = Math.min(highlighted, items.length - 1);
  const idle = query.trim().length < SEARCH_MIN_LENGTH;
  const empty = nothingMatches(query, items.length, searching);

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      setHighlighted(moveHighlight(current, items.length, event.key === 'ArrowDown' ? 1 : -1));
    } else if (event.key === 'Enter') {
      const item = items[Math.max(current, 0)];
      if (item !== undefined) {
        event.preventDefault();
        onChoose(item);
      }
    }
  };

  return (
    <>
      <div className="narrow-search__bar">
        <IconButton aria-label="Close search" icon={<ArrowLeft />} size="lg" onClick={onClose} />
        <div className="narrow-search__field">
          <Search className="narrow-search__icon" aria-hidden="true" />
          <input
            ref={inputRef}
            className="narrow-search__input"
            type="search"
            role="combobox"
            aria-label="Search products, orders, customers"
            aria-expanded={items.length > 0}
            aria-controls={listId}
            aria-autocomplete="list"
            aria-activedescendant={current >= 0 ? optionId(listId, current) : undefined}
            placeholder="Search products, orders, customers..."
            autoComplete="off"
            enterKeyHint="search"
            value={query}
            onChange={(event) => {
              setQuery(event.target.value);
              setHighlighted(-1);
            }}
            onKeyDown={onKeyDown}
          />
          {searching && <Spinner size="sm" label="Searching" />}
        </div>
      </div>
      <div className="narrow-search__results">
        {idle ? (
          <p className="narrow-search__note">Search for products, orders, or customers</p>
        ) : (
          <ResultList
            id={listId}
            label="Results"
            groups={groups}
            highlighted={current}
            onHighlight={setHighlighted}
            onChoose={onChoose}
          />
        )}
        {empty !== null && <p className="narrow-search__note">{empty}</p>}
      </div>
    </>
  );
}
