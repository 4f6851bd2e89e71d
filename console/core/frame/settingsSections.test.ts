import { isValidElement } from 'react';
import type { RouteObject } from 'react-router';
import { describe, expect, it } from 'vitest';
import { routes } from '../../app/routes';
import { PlaceholderScreen } from './PlaceholderScreen';
import { SETTINGS_SECTIONS } from './permissions';

function settingsChildren(list: readonly RouteObject[]): RouteObject[] {
  for (const route of list) {
    if (route.path === 'settings') return route.children ?? [];
    const found = settingsChildren(route.children ?? []);
    if (found.length > 0) return found;
  }
  return [];
}

describe('the settings sections', () => {
  // Settings opens on the first section marked built; the mark must follow the route table.
  it.each(SETTINGS_SECTIONS.map((section) => [section.key, section.built] as const))(
    '%s has a screen of its own: %s',
    (key, built) => {
      const route = settingsChildren(routes).find((child) => child.path === key);
      expect(route, `a settings route for ${key}`).toBeDefined();
      const element: unknown = route?.element;
      const placeholder = isValidElement(element) && element.type === PlaceholderScreen;
      expect(!placeholder).toBe(built);
    },
  );
});
