/**
 * The invoice list's requests. A tab change asks at once, a search once typing pauses;
 * only the newest request's answer is applied, so a slow answer to an older tab or query
 * never replaces a newer one. A first load that fails says so (with a retry) instead of
 * spinning; a later one that fails keeps the list on screen and only flags it.
 */
import { apiErrorText } from '../../core/api/apiError';
import type { QueryParams } from '../../core/api/query';
import { cancelTimer, startTimer, type TimerId } from '../../core/platform/clock';
import { invoiceListQuery, SEARCH_DELAY_MS, type InvoiceTab } from './invoiceList';
import { parseInvoiceList, type Invoice, type InvoiceSummary } from './invoiceRecord';

export const LOAD_FAILED_TEXT = 'Check your connection and try again.';
export const RELOAD_FAILED_TEXT = "Couldn't refresh the invoices. Showing the last ones loaded.";

export interface InvoiceListState {
  readonly tab: InvoiceTab;
  readonly search: string;
  /** `failed`: nothing could be loaded yet; `ready`: a list (maybe empty) is shown. */
  readonly phase: 'loading' | 'ready' | 'failed';
  readonly invoices: readonly Invoice[];
  readonly summary: InvoiceSummary | null;
  /** A request is on its way. */
  readonly busy: boolean;
  /** Why the last request failed, while it is the newest; null otherwise. */
  readonly error: string | null;
}

export interface InvoiceListController {
  readonly state: () => InvoiceListState;
  setTab(tab: InvoiceTab): void;
  setSearch(search: string): void;
  /** Asks again for the current tab and search. */
  retry(): void;
  /** Stops the wait and ignores every answer still on its way. */
  dispose(): void;
}

export function createInvoiceListController({
  tab,
  list,
  onChange,
}: {
  tab: InvoiceTab;
  list: (query: QueryParams) => Promise<{ data: unknown }>;
  onChange: (state: InvoiceListState) => void;
}): InvoiceListController {
  let state: InvoiceListState = {
    tab,
    search: '',
    phase: 'loading',
    invoices: [],
    summary: null,
    busy: false,
    error: null,
  };
  let newest = 0;
  let timer: TimerId | null = null;
  let disposed = false;

  const update = (patch: Partial<InvoiceListState>) => {
    state = { ...state, ...patch };
    if (!disposed) onChange(state);
  };

  const stopWaiting = () => {
    cancelTimer(timer);
    timer = null;
  };

  const load = async () => {
    stopWaiting();
    newest += 1;
    const mine = newest;
    update({ busy: true });
    let failure: string;
    try {
      const answer = parseInvoiceList((await list(invoiceListQuery(state.tab, state.search))).data);
      if (mine !== newest || disposed) return;
      if (answer !== null) {
        for (const reason of answer.refused) console.warn(`[invoices] Skipped a row: ${reason}`);
        update({
          phase: 'ready',
          invoices: answer.invoices,
          summary: answer.summary,
          busy: false,
          error: null,
        });
        return;
      }
      console.warn('[invoices] The invoice list answer had no invoices list');
      failure = LOAD_FAILED_TEXT;
    } catch (error) {
      if (mine !== newest || disposed) return;
      console.warn('[invoices] The invoice list could not be loaded', error);
      failure = apiErrorText(error, LOAD_FAILED_TEXT);
    }
    update({
      phase: state.phase === 'ready' ? 'ready' : 'failed',
      busy: false,
      error: failure,
    });
  };

  void load();

  return {
    state: () => state,
    setTab(next) {
      if (next === state.tab) return;
      update({ tab: next });
      void load();
    },
    setSearch(search) {
      if (search === state.search) return;
      update({ search });
      stopWaiting();
      timer = startTimer(SEARCH_DELAY_MS, () => {
        timer = null;
        void load();
      });
    },
    retry() {
      if (state.phase === 'failed') update({ phase: 'loading', error: null });
      void load();
    },
    dispose() {
      disposed = true;
      stopWaiting();
      newest += 1;
    },
  };
}
