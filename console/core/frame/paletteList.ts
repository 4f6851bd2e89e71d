/** The command palette's list: navigation entries and search results in their groups. */
import { filterNavigationEntries, type PaletteEntry } from './paletteEntries';
import { SEARCH_MIN_LENGTH, type SearchResults } from './paletteSearch';

export interface PaletteItem {
  id: string;
  title: string;
  subtitle: string;
  to: string;
}

export interface PaletteGroup {
  heading: string;
  items: PaletteItem[];
}

/** Groups in their order, empty ones left out. */
export function paletteGroups(
  query: string,
  results: SearchResults,
  entries?: readonly PaletteEntry[],
): PaletteGroup[] {
  const groups: PaletteGroup[] = [
    { heading: 'Jump to', items: filterNavigationEntries(query, entries) },
    { heading: 'Products', items: results.products },
    { heading: 'Orders', items: results.orders },
    { heading: 'Customers', items: results.customers },
  ];
  return groups.filter((group) => group.items.length > 0);
}

/** The search-only groups of the phone's search window. */
export function searchGroups(results: SearchResults): PaletteGroup[] {
  return paletteGroups('', results, []).filter((group) => group.heading !== 'Jump to');
}

/** The palette's note when a real query found nothing and no search is still running. */
export function nothingMatches(
  query: string,
  itemCount: number,
  searching: boolean,
): string | null {
  const trimmed = query.trim();
  if (trimmed.length < SEARCH_MIN_LENGTH || itemCount > 0 || searching) return null;
  return `Nothing matches “${query}”`;
}

/** The highlight after an arrow key: it wraps at either end. */
export function moveHighlight(current: number, count: number, step: 1 | -1): number {
  if (count === 0) return -1;
  if (current < 0) return step === 1 ? 0 : count - 1;
  return (current + step + count) % count;
}
