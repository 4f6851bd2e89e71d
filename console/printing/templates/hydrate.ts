/**
 * Completing stored template settings from the defaults. Templates saved by an older
 * console lack fields, and stored JSON can hold anything: a field of the wrong kind
 * falls back to its default (and is reported by `settingsProblems`), while fields this
 * console does not know are carried along untouched so that saving loses nothing.
 */
import { isRecord, type JsonObject } from '../../core/json';
import { newBlockId, type TemplateBlock } from './blocks';
import type { DocumentType } from './documentTypes';
import {
  CHOICES,
  defaultSettings,
  SETTINGS_SECTIONS,
  type SettingsSection,
  type TemplateSettings,
} from './settings';

function shown(value: unknown): string {
  // JSON would print NaN and Infinity as null.
  const json =
    typeof value === 'number' ? String(value) : (JSON.stringify(value) as string | undefined);
  const display = json ?? String(value);
  return display.length > 60 ? `${display.slice(0, 57)}...` : display;
}

/** Why the stored value cannot stand in for the default, or null when it can. */
function fieldProblem(section: SettingsSection, field: string, value: unknown, fallback: unknown) {
  const choices = CHOICES[section]?.[field];
  if (choices !== undefined) {
    return typeof value === 'string' && choices.includes(value)
      ? null
      : `is not one of ${choices.join(', ')}`;
  }
  switch (typeof fallback) {
    case 'boolean':
      return typeof value === 'boolean' ? null : 'is not true or false';
    case 'number':
      return typeof value === 'number' && Number.isFinite(value) ? null : 'is not a number';
    default:
      return typeof value === 'string' ? null : 'is not a text';
  }
}

function hydrateSection(
  section: SettingsSection,
  defaults: JsonObject,
  stored: unknown,
  problems: string[],
): JsonObject {
  if (stored === undefined || stored === null) return defaults;
  if (!isRecord(stored)) {
    problems.push(`${section}: ${shown(stored)} is not a group of settings; the defaults are used`);
    return defaults;
  }
  const merged: JsonObject = { ...stored };
  for (const [field, fallback] of Object.entries(defaults)) {
    const value = stored[field];
    if (value === undefined) {
      merged[field] = fallback;
      continue;
    }
    const problem = fieldProblem(section, field, value, fallback);
    if (problem !== null) {
      problems.push(`${section}.${field}: ${shown(value)} ${problem}; using ${shown(fallback)}`);
      merged[field] = fallback;
    }
  }
  return merged;
}

function hydrateBlocks(
  defaults: TemplateBlock[],
  stored: unknown,
  problems: string[],
): TemplateBlock[] {
  if (stored === undefined || stored === null) return defaults;
  if (!Array.isArray(stored)) {
    problems.push(`blocks: ${shown(stored)} is not a list; the default blocks are used`);
    return defaults;
  }
  const blocks: TemplateBlock[] = [];
  (stored as unknown[]).forEach((entry, index) => {
    if (!isRecord(entry) || typeof entry.kind !== 'string') {
      problems.push(`blocks[${index}]: ${shown(entry)} is not a block with a kind; left out`);
      return;
    }
    const id = typeof entry.id === 'string' && entry.id !== '' ? entry.id : newBlockId();
    blocks.push({ ...entry, id, kind: entry.kind });
  });
  return blocks;
}

function hydrate(type: DocumentType, stored: unknown, problems: string[]): TemplateSettings {
  const defaults = defaultSettings(type);
  if (stored === undefined || stored === null) return defaults;
  if (!isRecord(stored)) {
    problems.push(`settings: ${shown(stored)} is not a settings object; the defaults are used`);
    return defaults;
  }
  const result: JsonObject = { ...stored };
  for (const section of SETTINGS_SECTIONS) {
    result[section] = hydrateSection(
      section,
      defaults[section] as unknown as JsonObject,
      stored[section],
      problems,
    );
  }
  result.blocks = hydrateBlocks(defaults.blocks, stored.blocks, problems);
  return result as unknown as TemplateSettings;
}

/**
 * The settings to print a document type with: without stored settings a copy of the
 * type's defaults; otherwise each section's defaults overlaid with the stored section,
 * and the stored block list when there is one (an empty list means no blocks).
 */
export function hydrateSettings(type: DocumentType, stored?: unknown): TemplateSettings {
  return hydrate(type, stored, []);
}

/** What `hydrateSettings` had to replace in the stored settings, one sentence per value. */
export function settingsProblems(type: DocumentType, stored: unknown): string[] {
  const problems: string[] = [];
  hydrate(type, stored, problems);
  return problems;
}
