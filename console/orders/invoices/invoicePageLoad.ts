/**
 * The invoice page's loads and the backend side of its actions. Only the newest load is
 * applied; a first load that fails says why (the page offers a retry) instead of spinning,
 * and a reload that fails keeps the invoice on screen.
 */
import { apiErrorText } from '../../core/api/apiError';
import {
  ACTION_FAILED_TEXT,
  ACTION_FAILED_TITLE,
  DELETE_FAILED_TEXT,
  DELETE_FAILED_TITLE,
  successMessage,
  type InvoiceAction,
} from './invoicePage';
import { parseInvoice, type Invoice } from './invoiceRecord';

export const LOAD_FAILED_TEXT = 'Check your connection and try again.';

type Reply = Promise<{ data: unknown }>;

export interface InvoiceBackend {
  get(id: string): Reply;
  send(id: string): Reply;
  remind(id: string): Reply;
  markPaid(id: string): Reply;
  void(id: string, reason: string): Reply;
  deleteDraft(id: string): Reply;
}

export interface InvoicePageState {
  readonly phase: 'loading' | 'ready' | 'failed';
  readonly invoice: Invoice | null;
  /** Why the first load failed; null once an invoice is shown. */
  readonly error: string | null;
}

export interface InvoiceLoader {
  readonly state: () => InvoicePageState;
  /** Asks for the invoice; the answer applies only if no later load was started meanwhile. */
  load(): Promise<void>;
  /** Shows an invoice the backend just answered with (an action's result). */
  show(invoice: Invoice): void;
  dispose(): void;
}

export function createInvoiceLoader({
  id,
  backend,
  onChange,
}: {
  id: string;
  backend: Pick<InvoiceBackend, 'get'>;
  onChange: (state: InvoicePageState) => void;
}): InvoiceLoader {
  let state: InvoicePageState = { phase: 'loading', invoice: null, error: null };
  let newest = 0;
  let disposed = false;
  const update = (next: InvoicePageState) => {
    state = next;
    if (!disposed) onChange(state);
  };

  return {
    state: () => state,
    async load() {
      newest += 1;
      const mine = newest;
      if (state.phase === 'failed') update({ phase: 'loading', invoice: null, error: null });
      let failure: string;
      try {
        const invoice = parseInvoice((await backend.get(id)).data);
        if (mine !== newest || disposed) return;
        if (invoice !== null) {
          update({ phase: 'ready', invoice, error: null });
          return;
        }
        console.warn(`[invoices] The answer for invoice ${id} was no invoice`);
        failure = LOAD_FAILED_TEXT;
      } catch (error) {
        if (mine !== newest || disposed) return;
        console.warn(`[invoices] Invoice ${id} could not be loaded`, error);
        failure = apiErrorText(error, LOAD_FAILED_TEXT);
      }
      if (state.invoice === null) update({ phase: 'failed', invoice: null, error: failure });
    },
    show(invoice) {
      // An action's answer is newer than any load still on its way.
      newest += 1;
      update({ phase: 'ready', invoice, error: null });
    },
    dispose() {
      disposed = true;
      newest += 1;
    },
  };
}

export type ActionOutcome =
  | { readonly kind: 'done'; readonly message: string | null; readonly invoice: Invoice | null }
  | { readonly kind: 'deleted' }
  | { readonly kind: 'failed'; readonly title: string; readonly message: string };

/**
 * Runs an action that calls the backend: send, resend, remind, mark paid, void (without a
 * reason: this console asks for none) or delete the draft. The outcome carries the
 * message to show and the invoice the backend answered with, when it sent one.
 */
export async function performAction(
  action: Exclude<InvoiceAction, 'copyPayLink' | 'print'>,
  invoice: Invoice,
  backend: InvoiceBackend,
): Promise<ActionOutcome> {
  try {
    let reply: { data: unknown };
    switch (action) {
      case 'send':
      case 'resend':
        reply = await backend.send(invoice._id);
        break;
      case 'remind':
        reply = await backend.remind(invoice._id);
        break;
      case 'markPaid':
        reply = await backend.markPaid(invoice._id);
        break;
      case 'void':
        reply = await backend.void(invoice._id, '');
        break;
      case 'deleteDraft':
        await backend.deleteDraft(invoice._id);
        return { kind: 'deleted' };
    }
    return {
      kind: 'done',
      message: successMessage(action, invoice),
      invoice: parseInvoice(reply.data),
    };
  } catch (error) {
    console.warn(
      `[invoices] ${action} failed for invoice ${invoice.invoice_number ?? invoice._id}`,
      error,
    );
    return action === 'deleteDraft'
      ? {
          kind: 'failed',
          title: DELETE_FAILED_TITLE,
          message: apiErrorText(error, DELETE_FAILED_TEXT),
        }
      : {
          kind: 'failed',
          title: ACTION_FAILED_TITLE,
          message: apiErrorText(error, ACTION_FAILED_TEXT),
        };
  }
}
