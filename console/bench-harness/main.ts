/**
 * The storage harness page: the console's own offline-store modules on
 * `window.kovrinBench`, for the drivers in bench/ (crash run and storage figures). It is
 * built and served by those drivers only, never by the product build.
 */
import {
  loadedProfile,
  startLoadingTables,
  storedLayout,
  writeEarlierProfile,
} from './earlierProfile';
import { outboxLayout, pushOutbox, startLoadingOutbox, writeEarlierOutbox } from './earlierOutbox';
import { queueSale, storedSales } from './offlineSales';
import { queueSalesUntil } from './outboxFigures';
import * as figures from './storageFigures';
import { storedTableText, writeTableDurably } from './tableDurability';

const harness = {
  queueSale,
  storedSales,
  writeTableDurably,
  storedTableText,
  writeEarlierProfile,
  startLoadingTables,
  storedLayout,
  loadedProfile,
  writeEarlierOutbox,
  outboxLayout,
  startLoadingOutbox,
  pushOutbox,
  queueSalesUntil,
  ...figures,
};

export type KovrinBench = typeof harness;

declare global {
  interface Window {
    kovrinBench?: KovrinBench;
  }
}

window.kovrinBench = harness;
