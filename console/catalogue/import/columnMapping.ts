/** Which column of the file feeds which product field, found from the column headings. */
import { PRODUCT_FIELDS, REQUIRED_FIELDS, type ProductField } from './productFields';

/** Product field key → index of the file's column. Unmapped fields are absent. */
export type ColumnMapping = Readonly<Record<string, number>>;

/** Lower case, every run of characters other than a–z and 0–9 one blank, trimmed. */
export function normalisedName(text: string): string {
  return text
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, ' ')
    .trim();
}

type NameSource = (field: ProductField) => readonly string[];

/**
 * Labels first, then keys, then aliases, each over every field before the next: a
 * heading that is some field's own label goes to that field even when an earlier field
 * knows it as an alias, and a field never takes a loosely named column while its
 * exactly named one is still in the file.
 */
const NAME_SOURCES: readonly NameSource[] = [
  (field) => [field.label],
  (field) => [field.key],
  (field) => field.aliases,
];

/** The mapping the file's headings suggest; each column feeds one field at most. */
export function autoMap(headers: readonly string[]): ColumnMapping {
  const names = headers.map(normalisedName);
  const taken = new Set<number>();
  const mapping: Record<string, number> = {};
  for (const source of NAME_SOURCES) {
    for (const field of PRODUCT_FIELDS) {
      if (mapping[field.key] !== undefined) continue;
      const wanted = new Set(source(field).map(normalisedName));
      const column = names.findIndex((name, index) => !taken.has(index) && wanted.has(name));
      if (column >= 0) {
        mapping[field.key] = column;
        taken.add(column);
      }
    }
  }
  return mapping;
}

/** `field` fed by `column`, or by nothing when `column` is null; a column feeds one field. */
export function withColumn(
  mapping: ColumnMapping,
  fieldKey: string,
  column: number | null,
): ColumnMapping {
  const next: Record<string, number> = {};
  for (const [key, index] of Object.entries(mapping)) {
    if (key !== fieldKey && index !== column) next[key] = index;
  }
  if (column !== null) next[fieldKey] = column;
  return next;
}

export function mappedFieldCount(mapping: ColumnMapping): number {
  return PRODUCT_FIELDS.filter((field) => mapping[field.key] !== undefined).length;
}

export function requiredFieldsMapped(mapping: ColumnMapping): boolean {
  return REQUIRED_FIELDS.every((field) => mapping[field.key] !== undefined);
}

/** The field a column feeds, if any. */
export function fieldOfColumn(mapping: ColumnMapping, column: number): string | null {
  for (const [key, index] of Object.entries(mapping)) if (index === column) return key;
  return null;
}
