/** The import screen's texts and pages, apart from React. */
import type { ImportResult } from './importPlan';

export const REVIEW_PAGE_SIZE = 25;

/** "1 product", "2 products". */
export function counted(count: number, word: string): string {
  return `${count} ${word}${count === 1 ? '' : 's'}`;
}

export function errorSummary(errorCount: number): string {
  return errorCount === 0
    ? 'Everything looks good.'
    : `${counted(errorCount, 'cell')} need attention.`;
}

export function foundSummary(products: number, variants: number, rows: number): string {
  return `${counted(products, 'product')} and ${counted(variants, 'variant')} found across ${rows} rows.`;
}

export function resultTitle(result: ImportResult): string {
  return result.failed > 0 || result.errors.length > 0 ? 'Imported with issues' : 'Import complete';
}

export function resultText(result: ImportResult): string {
  const imported = `${counted(result.success, 'product')} were imported to your store`;
  return result.failed > 0
    ? `${imported}. ${result.failed} could not be imported.`
    : `${imported}.`;
}

/** Pages of `size` from 1; an empty list has one (empty) page. */
export function pageCount(items: number, size = REVIEW_PAGE_SIZE): number {
  return Math.max(1, Math.ceil(items / size));
}

export function pageOf<T>(
  items: readonly T[],
  page: number,
  size = REVIEW_PAGE_SIZE,
): readonly T[] {
  return items.slice((page - 1) * size, page * size);
}
