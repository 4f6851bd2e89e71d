/** The editor's pickers and summaries: pure, for the cards to show. */
import {
  SALES_CHANNELS,
  type CategoryNode,
  type StockAtLocation,
  type StockLocation,
} from '../productRecord';

export function channelSummary(count: number): string {
  if (count === SALES_CHANNELS.length) return 'Available on all channels';
  if (count === 0) return 'Not available on any channel';
  return `Available on ${String(count)} of 4 channels`;
}

/** Every node of the tree, depth first. */
export function allNodes(nodes: readonly CategoryNode[]): CategoryNode[] {
  return nodes.flatMap((node) => [node, ...allNodes(node.children)]);
}

/** Nodes whose name holds the text, with every descendant of a match. */
export function matchingCategories(tree: readonly CategoryNode[], search: string): CategoryNode[] {
  const wanted = search.trim().toLowerCase();
  const found = new Map<string, CategoryNode>();
  for (const node of allNodes(tree)) {
    if (node.category.name.toLowerCase().includes(wanted)) {
      for (const hit of [node, ...allNodes(node.children)]) found.set(hit.category._id, hit);
    }
  }
  return [...found.values()];
}

/** The add-location dialog's list: active locations not yet in the table. */
export function locationsToAdd(
  all: readonly StockLocation[],
  present: readonly StockAtLocation[],
): StockLocation[] {
  return all.filter(
    (location) => location.active && !present.some((entry) => entry.locationId === location._id),
  );
}
