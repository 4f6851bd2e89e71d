/**
 * The product dialog's option grid: a product's variants laid out on axes (Size, Colour,
 * ...) so the cashier picks a value per axis instead of scanning a long list.
 */
import type { ProductVariant } from '../../catalogue/productRecord';

export interface VariantAxis {
  name: string;
  /** Each value once, in order of first appearance. */
  values: string[];
}

export interface VariantCell {
  variant: ProductVariant;
  /** The variant's value on each axis, in axis order. */
  values: string[];
  outOfStock: boolean;
}

export interface VariantMatrix {
  axes: VariantAxis[];
  cells: VariantCell[];
}

/** The current choice on each axis; null where nothing is chosen yet. */
export type AxisChoice = readonly (string | null)[];

const splitName = (name: string) => name.split('/').map((part) => part.trim());

const axisTitle = (name: string) => name.charAt(0).toUpperCase() + name.slice(1);

function sameNames(left: readonly string[], right: readonly string[]): boolean {
  if (left.length !== right.length) return false;
  const wanted = new Set(right);
  return left.every((name) => wanted.has(name));
}

/**
 * The option names in the order the first variant's name lists their values ("Red / L"
 * puts Colour before Size); the options' own order when the name does not match them.
 */
function optionOrder(first: ProductVariant): string[] {
  const names = Object.keys(first.options);
  const parts = splitName(first.name);
  if (parts.length !== names.length) return names;
  const ordered: string[] = [];
  for (const part of parts) {
    const name = names.find(
      (option) => !ordered.includes(option) && first.options[option] === part,
    );
    if (name === undefined) return names;
    ordered.push(name);
  }
  return ordered;
}

function axesOf(rows: readonly string[][], names: readonly string[]): VariantAxis[] {
  return names.map((name, index) => {
    const values: string[] = [];
    for (const row of rows) {
      const value = row[index] ?? '';
      if (!values.includes(value)) values.push(value);
    }
    return { name, values };
  });
}

function fromOptions(
  variants: readonly ProductVariant[],
): { names: string[]; rows: string[][] } | null {
  const first = variants[0];
  if (first === undefined) return null;
  const keys = Object.keys(first.options);
  if (keys.length < 2) return null;
  if (!variants.every((variant) => sameNames(Object.keys(variant.options), keys))) return null;
  const order = optionOrder(first);
  return {
    names: order.map(axisTitle),
    rows: variants.map((variant) => order.map((name) => variant.options[name] ?? '')),
  };
}

function fromNames(
  variants: readonly ProductVariant[],
): { names: string[]; rows: string[][] } | null {
  const rows = variants.map((variant) => splitName(variant.name));
  const width = rows[0]?.length ?? 0;
  if (width < 2) return null;
  if (!rows.every((row) => row.length === width && row.every((part) => part !== ''))) return null;
  return { names: rows[0]?.map((_part, index) => `Option ${index + 1}`) ?? [], rows };
}

/**
 * The grid of two or more variants: from their `options` objects when all share the same
 * two or more option names, else from their names split at "/" when all have the same two
 * or more non-empty parts. Null when neither holds (the dialog then lists the variants).
 */
export function variantMatrix(
  variants: readonly ProductVariant[],
  isOutOfStock: (variant: ProductVariant) => boolean,
): VariantMatrix | null {
  if (variants.length < 2) return null;
  const laid = fromOptions(variants) ?? fromNames(variants);
  if (laid === null) return null;
  return {
    axes: axesOf(laid.rows, laid.names),
    cells: variants.map((variant, index) => ({
      variant,
      values: laid.rows[index] ?? [],
      outOfStock: isOutOfStock(variant),
    })),
  };
}

export const noChoice = (matrix: VariantMatrix): AxisChoice => matrix.axes.map(() => null);

/**
 * Choosing `value` on axis `axis`: among the variants with that value, the best is one in
 * stock, then the one agreeing with most of the other current choices (the first such on
 * a tie). Its values become the choice. Null when every variant with the value is out of
 * stock (an out-of-stock variant cannot be chosen).
 */
export function chooseValue(
  matrix: VariantMatrix,
  choice: AxisChoice,
  axis: number,
  value: string,
): { choice: AxisChoice; cell: VariantCell } | null {
  let best: VariantCell | null = null;
  let bestScore = -1;
  for (const cell of matrix.cells) {
    if (cell.values[axis] !== value || cell.outOfStock) continue;
    const agreeing = cell.values.filter(
      (cellValue, index) => index !== axis && choice[index] === cellValue,
    ).length;
    if (agreeing > bestScore) {
      best = cell;
      bestScore = agreeing;
    }
  }
  return best === null ? null : { choice: [...best.values], cell: best };
}

/** The variant the choice names on every axis, when there is one. */
export function chosenCell(matrix: VariantMatrix, choice: AxisChoice): VariantCell | null {
  if (choice.some((value) => value === null)) return null;
  return (
    matrix.cells.find((cell) => cell.values.every((value, index) => value === choice[index])) ??
    null
  );
}

/** The values of an axis on which every variant is out of stock. */
export function unavailableValues(matrix: VariantMatrix, axis: number): Set<string> {
  const unavailable = new Set<string>();
  for (const value of matrix.axes[axis]?.values ?? []) {
    const withValue = matrix.cells.filter((cell) => cell.values[axis] === value);
    if (withValue.every((cell) => cell.outOfStock)) unavailable.add(value);
  }
  return unavailable;
}
