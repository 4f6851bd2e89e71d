/** The toast and tone that answer a scan at the till. */
import { toCents } from '../../core/money';
import { lineFor } from './cart';
import type { ScanOutcome } from './findByCode';
import { fmtMoney } from './fmtMoney';

export const SCAN_TOAST_MS = 1_800;

export const SCAN_TONE = {
  foundHz: 880,
  missHz: 220,
  durationMs: 90,
  gain: 0.05,
} as const;

export interface ScanToast {
  kind: 'found' | 'miss';
  title: string;
  subtitle: string;
  toneHz: number;
}

/** The toast for a scan's outcome; null when nothing is said (a blank scan). */
export function scanToast(outcome: ScanOutcome): ScanToast | null {
  switch (outcome.kind) {
    case 'empty':
      return null;
    case 'unknown':
      return {
        kind: 'miss',
        title: 'Unknown code',
        subtitle: outcome.code,
        toneHz: SCAN_TONE.missHz,
      };
    case 'chooseVariant':
      return {
        kind: 'found',
        title: 'Choose variant',
        subtitle: outcome.product.title,
        toneHz: SCAN_TONE.foundHz,
      };
    case 'add': {
      const price = fmtMoney(toCents(lineFor(outcome.product, outcome.variant).price));
      const variantName = outcome.variant?.name ?? '';
      return {
        kind: 'found',
        title: outcome.product.title,
        subtitle: variantName === '' ? price : `${variantName}  ${price}`,
        toneHz: SCAN_TONE.foundHz,
      };
    }
  }
}
