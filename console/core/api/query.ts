/** Query strings for backend requests. */

export type QueryParams = Readonly<Record<string, unknown>>;

function queryValue(value: unknown): string {
  if (Array.isArray(value)) return value.map(queryValue).join(',');
  if (value instanceof Date) return value.toISOString();
  if (typeof value === 'object' && value !== null) return JSON.stringify(value);
  return String(value);
}

/**
 * The query of an ordinary request: entries in order, null and undefined skipped, lists
 * joined with commas. Empty when nothing is left.
 */
export function buildQuery(params: QueryParams | undefined): string {
  if (params === undefined) return '';
  const search = new URLSearchParams();
  for (const [key, value] of Object.entries(params)) {
    if (value === undefined || value === null) continue;
    search.append(key, queryValue(value));
  }
  return search.toString();
}

/**
 * The query of an export: like `buildQuery`, but empty texts are skipped too, so an
 * unset filter box does not narrow the export to empty values.
 */
export function buildExportQuery(filters: QueryParams): string {
  const kept = Object.entries(filters).filter(([, value]) => value !== '');
  return buildQuery(Object.fromEntries(kept));
}

/** Appends a query to a path that may already carry one. */
export function withQuery(path: string, query: string): string {
  if (query === '') return path;
  return `${path}${path.includes('?') ? '&' : '?'}${query}`;
}
