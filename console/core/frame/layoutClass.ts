/** The window's size class, which picks the wide or the narrow frame. */

export type LayoutClass = 'desktop' | 'tablet' | 'mobile';

export const DESKTOP_MIN_WIDTH = 1024;
export const TABLET_MIN_WIDTH = 768;

export function layoutClass(width: number): LayoutClass {
  if (width >= DESKTOP_MIN_WIDTH) return 'desktop';
  if (width >= TABLET_MIN_WIDTH) return 'tablet';
  return 'mobile';
}

/** The wide frame (top bar and sidebar) is for desktop windows only. */
export function usesWideFrame(layout: LayoutClass): boolean {
  return layout === 'desktop';
}
