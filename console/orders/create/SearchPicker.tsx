import type { ReactNode } from 'react';
import { EmptyState, SearchField, Spinner } from '../../ui';

/**
 * A picker's search field over its results: a spinner while the first answer is on its
 * way, the empty state when none came, else the rows (`<li>` each).
 */
export function SearchPicker({
  noun,
  search,
  onSearch,
  loading,
  count,
  emptyTitle,
  children,
}: {
  /** What is searched, capitalised: "Customers", "Products". */
  noun: string;
  search: string;
  onSearch: (text: string) => void;
  loading: boolean;
  count: number;
  emptyTitle: string;
  children: ReactNode;
}) {
  return (
    <>
      <SearchField
        label={`Search ${noun.toLowerCase()}`}
        hideLabel
        placeholder={`Search ${noun.toLowerCase()}...`}
        value={search}
        onChange={onSearch}
        autoFocus
      />
      {loading && count === 0 ? (
        <div className="co-picker__state">
          <Spinner />
        </div>
      ) : count === 0 ? (
        <EmptyState size="compact" title={emptyTitle} />
      ) : (
        <ul className="co-picker__list" aria-label={noun}>
          {children}
        </ul>
      )}
    </>
  );
}
