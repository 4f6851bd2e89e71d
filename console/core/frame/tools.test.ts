import { describe, expect, it, vi } from 'vitest';
import { createPinnedToolsStore, PINNED_TOOLS_KEY, type TextStorage } from './pinnedToolsStore';
import { categoryCounts, filterTools, liveTools, pinnedTools, TOOLS } from './tools';

function memoryStorage(initial: Record<string, string> = {}): TextStorage & {
  values: Map<string, string>;
} {
  const values = new Map(Object.entries(initial));
  return {
    values,
    read: (key) => values.get(key) ?? null,
    write: (key, value) => {
      values.set(key, value);
      return true;
    },
  };
}

describe('pinned tools', () => {
  it('starts with the order printer and stores every change at once', () => {
    const storage = memoryStorage();
    const store = createPinnedToolsStore(storage);
    store.getState().hydrate();
    expect(store.getState().pinnedSlugs).toEqual(['order-printer']);

    store.getState().pin('invoices');
    store.getState().pin('invoices');
    expect(storage.values.get(PINNED_TOOLS_KEY)).toBe('["order-printer","invoices"]');

    store.getState().togglePin('order-printer');
    expect(store.getState().pinnedSlugs).toEqual(['invoices']);
    expect(store.getState().isPinned('order-printer')).toBe(false);
    expect(storage.values.get(PINNED_TOOLS_KEY)).toBe('["invoices"]');
  });

  it.each([
    ['a list', '["invoices","stock-take"]', ['invoices', 'stock-take']],
    ['an empty list', '[]', []],
    ['a list with non-texts and repeats', '["invoices",3,null,"invoices"]', ['invoices']],
    ['an object', '{"slugs":["invoices"]}', ['order-printer']],
    ['a text', '"invoices"', ['order-printer']],
    ['broken JSON', '[invoices', ['order-printer']],
  ])('hydrates from %s', (_, stored, expected) => {
    const store = createPinnedToolsStore(memoryStorage({ [PINNED_TOOLS_KEY]: stored }));
    store.getState().hydrate();
    expect(store.getState().pinnedSlugs).toEqual(expected);
  });

  it('reads the stored list before the first pin, so pinning never loses it', () => {
    const storage = memoryStorage({ [PINNED_TOOLS_KEY]: '["invoices"]' });
    const store = createPinnedToolsStore(storage);
    store.getState().pin('stock-take');
    expect(storage.values.get(PINNED_TOOLS_KEY)).toBe('["invoices","stock-take"]');
  });

  it('loads once: a later hydrate does not undo changes', () => {
    const storage = memoryStorage({ [PINNED_TOOLS_KEY]: '["invoices"]' });
    const store = createPinnedToolsStore(storage);
    store.getState().hydrate();
    store.getState().unpin('invoices');
    storage.values.set(PINNED_TOOLS_KEY, '["invoices"]');
    store.getState().hydrate();
    expect(store.getState().pinnedSlugs).toEqual([]);
  });

  it('keeps the change on screen when storage refuses it', () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const store = createPinnedToolsStore({ read: () => null, write: () => false });
    store.getState().pin('invoices');
    expect(store.getState().pinnedSlugs).toEqual(['order-printer', 'invoices']);
  });

  it('skips pinned slugs the catalogue does not know, keeping pin order', () => {
    expect(pinnedTools(['invoices', 'retired-tool', 'order-printer']).map((t) => t.slug)).toEqual([
      'invoices',
      'order-printer',
    ]);
  });
});

describe('the tools catalogue', () => {
  const slugs = (query: string, category: Parameters<typeof filterTools>[2] = 'all') =>
    filterTools(TOOLS, query, category).map((tool) => tool.slug);

  it('matches name, description, keywords and category label, ignoring case', () => {
    expect(slugs('ORDER PRINTER')).toEqual(['order-printer']);
    expect(slugs('packing slips')).toEqual(['order-printer']);
    expect(slugs('etims')).toEqual(['vat-calculator']);
    expect(slugs('developer')).toEqual(['webhook-tester']);
    expect(slugs('nothing like this')).toEqual([]);
  });

  it('narrows to the chosen category before searching', () => {
    expect(slugs('', 'finance')).toEqual(['invoices', 'vat-calculator']);
    expect(slugs('label', 'fulfillment')).toEqual(['label-printer', 'return-labels']);
    expect(slugs('label', 'data')).toEqual([]);
  });

  it('counts every category, and keeps only the tools that open as live', () => {
    const counts = Object.fromEntries(categoryCounts(TOOLS).map((c) => [c.label, c.count]));
    expect(counts).toMatchObject({ Fulfillment: 3, Finances: 2, Analytics: 0 });
    expect(liveTools().map((tool) => tool.slug)).toEqual(['order-printer', 'invoices']);
  });
});
