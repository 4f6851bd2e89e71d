import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../core/api/apiError';
import type { QueryParams } from '../../core/api/query';
import type { InvoiceTab } from './invoiceList';
import {
  createInvoiceListController,
  LOAD_FAILED_TEXT,
  type InvoiceListState,
} from './invoiceListLoader';

interface Pending {
  query: QueryParams;
  resolve: (data: unknown) => void;
  reject: (error: unknown) => void;
}

/** A backend whose answers the test hands out, in any order. */
function harness(tab: InvoiceTab = '') {
  const requests: Pending[] = [];
  const controller = createInvoiceListController({
    tab,
    list: (query) =>
      new Promise((resolve, reject) => {
        requests.push({
          query,
          resolve: (data) => {
            resolve({ data });
          },
          reject,
        });
      }),
    onChange: vi.fn(),
  });
  return { controller, requests, state: () => controller.state() };
}

const page = (...numbers: string[]) => ({
  invoices: numbers.map((number) => ({ _id: `id-${number}`, invoice_number: number })),
  summary: { outstanding_total: 1500, outstanding_count: 2, overdue_total: 0, overdue_count: 0 },
});

const numbers = (state: InvoiceListState) => state.invoices.map((entry) => entry.invoice_number);

// Lets the awaited answers reach the controller.
const settle = () => vi.advanceTimersByTimeAsync(0);

const refused = (status: number, error: string) =>
  new ApiError('refused', {
    kind: 'http',
    method: 'GET',
    url: '/invoices',
    response: { status, headers: new Headers(), data: { error } },
  });

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
});

describe('the invoice list requests', () => {
  it('asks for the pre-selected tab at once', () => {
    const { requests } = harness('overdue');
    expect(requests.map((request) => request.query)).toEqual([{ status: 'overdue', limit: 50 }]);
  });

  it('applies only the newest request: a slow answer to an older tab is dropped', async () => {
    const { controller, requests, state } = harness();
    controller.setTab('paid');
    requests[1]?.resolve(page('INV-0002'));
    await settle();
    requests[0]?.resolve(page('INV-0001', 'INV-0003'));
    await settle();
    expect(numbers(state())).toEqual(['INV-0002']);
    expect(state()).toMatchObject({ phase: 'ready', tab: 'paid', busy: false });
  });

  it('drops the failure of an older request too', async () => {
    const { controller, requests, state } = harness();
    controller.setTab('draft');
    requests[1]?.resolve(page('INV-0004'));
    requests[0]?.reject(new Error('socket hang up'));
    await settle();
    expect(state()).toMatchObject({ phase: 'ready', error: null });
    expect(numbers(state())).toEqual(['INV-0004']);
  });

  it('sends a search 300 ms after the last keystroke, trimmed, on the tab shown', async () => {
    const { controller, requests } = harness('outstanding');
    controller.setSearch('w');
    await vi.advanceTimersByTimeAsync(200);
    controller.setSearch(' wanj ');
    await vi.advanceTimersByTimeAsync(299);
    expect(requests).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(requests.map((request) => request.query)).toEqual([
      { status: 'outstanding', limit: 50 },
      { status: 'outstanding', q: 'wanj', limit: 50 },
    ]);
  });

  it('a tab change during the pause asks at once with the text typed, and only once', async () => {
    const { controller, requests } = harness();
    controller.setSearch('INV-00');
    controller.setTab('void');
    await vi.advanceTimersByTimeAsync(1000);
    expect(requests.map((request) => request.query)).toEqual([
      { limit: 50 },
      { status: 'void', q: 'INV-00', limit: 50 },
    ]);
  });

  it('a search older than the newest one never replaces its answer', async () => {
    const { controller, requests, state } = harness();
    requests[0]?.resolve(page('INV-0001'));
    controller.setSearch('a');
    await vi.advanceTimersByTimeAsync(300);
    controller.setSearch('ab');
    await vi.advanceTimersByTimeAsync(300);
    requests[2]?.resolve(page('INV-0010'));
    await settle();
    requests[1]?.resolve(page('INV-0011', 'INV-0012'));
    await settle();
    expect(numbers(state())).toEqual(['INV-0010']);
  });
});

describe('a failed load', () => {
  it('with nothing shown yet says so, with the backend’s own reason, instead of spinning', async () => {
    const { requests, state } = harness();
    requests[0]?.reject(refused(403, 'You may not see invoices'));
    await settle();
    expect(state()).toMatchObject({
      phase: 'failed',
      busy: false,
      error: 'You may not see invoices',
    });
  });

  it('without an answer falls back on its own sentence, and a retry asks again', async () => {
    const { controller, requests, state } = harness('paid');
    requests[0]?.reject(new Error('Network Error'));
    await settle();
    expect(state()).toMatchObject({ phase: 'failed', error: LOAD_FAILED_TEXT });
    controller.retry();
    expect(state()).toMatchObject({ phase: 'loading', busy: true, error: null });
    requests[1]?.resolve(page('INV-0020'));
    await settle();
    expect(requests[1]?.query).toEqual({ status: 'paid', limit: 50 });
    expect(state()).toMatchObject({ phase: 'ready', error: null });
  });

  it('after a list was shown keeps the list and only flags the failure', async () => {
    const { controller, requests, state } = harness();
    requests[0]?.resolve(page('INV-0001', 'INV-0002'));
    await settle();
    controller.setTab('overdue');
    requests[1]?.reject(new Error('Network Error'));
    await settle();
    expect(state()).toMatchObject({ phase: 'ready', tab: 'overdue', error: LOAD_FAILED_TEXT });
    expect(numbers(state())).toEqual(['INV-0001', 'INV-0002']);
    expect(state().summary?.outstanding_count).toBe(2);
  });

  it('counts an answer without an invoices list as a failure, not as an empty list', async () => {
    const { requests, state } = harness();
    requests[0]?.resolve({ error: 'maintenance' });
    await settle();
    expect(state()).toMatchObject({ phase: 'failed', invoices: [] });
  });
});

it('applies nothing once the screen is gone', async () => {
  const { controller, requests, state } = harness();
  controller.dispose();
  requests[0]?.resolve(page('INV-0001'));
  await settle();
  expect(state().phase).toBe('loading');
});
