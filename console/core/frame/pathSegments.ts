/**
 * Paths as the navigation rules read them. The console's addresses carry no route groups,
 * but the rules also accept the grouped spellings ("/(tabs)", "/index") that deep links
 * and older bookmarks use.
 */

/** The non-empty segments of a path, route groups such as "(tabs)" left out. */
export function pathSegments(pathname: string): string[] {
  return pathname.split('/').filter((part) => part !== '' && !/^\(.*\)$/.test(part));
}

/** True on the home tab: "/", the tab group's root, or its "index" screen. */
export function isHomePath(pathname: string): boolean {
  const segments = pathSegments(pathname);
  return segments.length === 0 || (segments.length === 1 && segments[0] === 'index');
}

export function lastSegment(pathname: string): string | undefined {
  return pathSegments(pathname).at(-1);
}
