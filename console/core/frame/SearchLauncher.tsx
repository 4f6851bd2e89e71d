import { Search } from 'lucide-react';
import './SearchLauncher.css';

const IS_APPLE = typeof navigator !== 'undefined' && /Mac|iPhone|iPad/.test(navigator.userAgent);

/** The top bar's search field: a button that opens the command palette. */
export function SearchLauncher({ onOpen }: { onOpen: () => void }) {
  return (
    <button
      type="button"
      className="search-launcher"
      aria-keyshortcuts={IS_APPLE ? 'Meta+K' : 'Control+K'}
      onClick={onOpen}
    >
      <Search className="search-launcher__icon" aria-hidden="true" />
      <span className="search-launcher__text">Search or jump to…</span>
      <kbd className="search-launcher__hint" aria-hidden="true">
        ⌘K
      </kbd>
    </button>
  );
}
