import { describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../core/api/apiError';
import {
  createInvoiceLoader,
  LOAD_FAILED_TEXT,
  performAction,
  type InvoiceBackend,
} from './invoicePageLoad';
import type { Invoice } from './invoiceRecord';

const INVOICE: Invoice = {
  _id: 'a1',
  invoice_number: 'INV-0007',
  stored_status: 'sent',
  customer: { email: 'achieng@example.co.ke' },
};

function deferred() {
  let resolve: (data: unknown) => void = () => undefined;
  let reject: (error: unknown) => void = () => undefined;
  const promise = new Promise<{ data: unknown }>((done, fail) => {
    resolve = (data) => {
      done({ data });
    };
    reject = fail;
  });
  return { promise, resolve, reject };
}

const answered = (status: number, data: unknown) =>
  new ApiError('refused', {
    kind: 'http',
    method: 'POST',
    url: '/invoices/a1',
    response: { status, headers: new Headers(), data },
  });

const flush = () => new Promise((done) => setTimeout(done, 0));

describe('loading the invoice', () => {
  it('applies the newest load only', async () => {
    const answers = [deferred(), deferred()];
    const get = vi
      .fn()
      .mockReturnValueOnce(answers[0]?.promise)
      .mockReturnValueOnce(answers[1]?.promise);
    const loader = createInvoiceLoader({ id: 'a1', backend: { get }, onChange: vi.fn() });
    void loader.load();
    void loader.load();
    answers[1]?.resolve({ ...INVOICE, stored_status: 'paid' });
    await flush();
    answers[0]?.resolve(INVOICE);
    await flush();
    expect(loader.state().invoice?.stored_status).toBe('paid');
  });

  it('says why a first load failed instead of spinning, and loads again on retry', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const get = vi
      .fn()
      .mockRejectedValueOnce(answered(404, { error: 'Invoice not found' }))
      .mockRejectedValueOnce(new Error('Network Error'))
      .mockResolvedValueOnce({ data: INVOICE });
    const loader = createInvoiceLoader({ id: 'a1', backend: { get }, onChange: vi.fn() });
    await loader.load();
    expect(loader.state()).toEqual({ phase: 'failed', invoice: null, error: 'Invoice not found' });
    await loader.load();
    expect(loader.state()).toEqual({ phase: 'failed', invoice: null, error: LOAD_FAILED_TEXT });
    await loader.load();
    expect(loader.state()).toMatchObject({ phase: 'ready', invoice: INVOICE });
  });

  it('keeps the invoice shown when a reload fails', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const get = vi
      .fn()
      .mockResolvedValueOnce({ data: INVOICE })
      .mockRejectedValueOnce(new Error('Network Error'));
    const loader = createInvoiceLoader({ id: 'a1', backend: { get }, onChange: vi.fn() });
    await loader.load();
    await loader.load();
    expect(loader.state()).toMatchObject({ phase: 'ready', invoice: INVOICE, error: null });
  });

  it('lets an action’s answer win over a load that started before it', async () => {
    const slow = deferred();
    const loader = createInvoiceLoader({
      id: 'a1',
      backend: { get: () => slow.promise },
      onChange: vi.fn(),
    });
    void loader.load();
    loader.show({ ...INVOICE, stored_status: 'void' });
    slow.resolve(INVOICE);
    await flush();
    expect(loader.state().invoice?.stored_status).toBe('void');
  });
});

describe('an action on the backend', () => {
  const backend = (failing?: Error, voidCall = vi.fn()): InvoiceBackend => {
    const reply = () =>
      failing === undefined ? Promise.resolve({ data: INVOICE }) : Promise.reject(failing);
    return {
      get: reply,
      send: reply,
      remind: reply,
      markPaid: reply,
      void: (id, reason) => {
        voidCall(id, reason);
        return reply();
      },
      deleteDraft: reply,
    };
  };

  it('voids without a reason and says so', async () => {
    const voidCall = vi.fn();
    const outcome = await performAction('void', INVOICE, backend(undefined, voidCall));
    expect(voidCall).toHaveBeenCalledWith('a1', '');
    expect(outcome).toMatchObject({ kind: 'done', message: 'Invoice voided.', invoice: INVOICE });
  });

  it.each<['send' | 'deleteDraft', Error, string, string]>([
    [
      'send',
      answered(409, { error: 'Invoice INV-0007 is paid and cannot be sent' }),
      "Couldn't complete",
      'Invoice INV-0007 is paid and cannot be sent',
    ],
    ['send', new Error('Network Error'), "Couldn't complete", 'Something went wrong. Try again.'],
    [
      'deleteDraft',
      answered(409, { error: 'Invoice INV-0007 was sent; void it instead' }),
      "Couldn't delete",
      'Invoice INV-0007 was sent; void it instead',
    ],
    ['deleteDraft', new Error('Network Error'), "Couldn't delete", 'Something went wrong.'],
  ])('%s failing with %s says %j: %j', async (action, error, title, message) => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    expect(await performAction(action, INVOICE, backend(error))).toEqual({
      kind: 'failed',
      title,
      message,
    });
  });
});
