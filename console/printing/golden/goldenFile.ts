/**
 * Committed expected outputs ("golden files") under fixtures/. With
 * KOVRIN_UPDATE_GOLDEN=1 the current output is written instead of compared, for a person
 * to read through before it is kept.
 */
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { dirname } from 'node:path';
import { env } from 'node:process';
import { fileURLToPath } from 'node:url';

export const updatingGolden = (): boolean => env.KOVRIN_UPDATE_GOLDEN === '1';

export function goldenPath(name: string): string {
  return fileURLToPath(new URL(`./fixtures/${name}.txt`, import.meta.url));
}

/**
 * The committed text for `name`, or, when updating, `actual` after writing it there.
 * A missing file fails with the command that creates it.
 */
export async function goldenText(name: string, actual: string): Promise<string> {
  const path = goldenPath(name);
  if (updatingGolden()) {
    await mkdir(dirname(path), { recursive: true });
    await writeFile(path, actual);
    return actual;
  }
  try {
    return await readFile(path, 'utf8');
  } catch {
    throw new Error(
      `no golden file ${path}: run the test with KOVRIN_UPDATE_GOLDEN=1, then read the file ` +
        'through before keeping it',
    );
  }
}
