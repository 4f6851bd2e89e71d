import { describe, expect, it } from 'vitest';
import { ApiError } from '../../core/api/apiError';
import { openShop } from '../../core/integration/backendShop';
import { backendForThisFile, newDevice, TEST_TIMEOUT_MS } from '../../core/integration/liveConsole';
import { defaultSettings } from './settings';
import { createPrintTemplatesStore, type PrintTemplateBackend } from './printTemplatesStore';
import { tillReceiptTemplate } from './templateRecord';

const { server, openTill } = backendForThisFile();

/** A store of a signed-in till of a new shop, talking to the running backend, and a way to make more. */
async function signedInStore() {
  const till = await openTill(newDevice());
  await till.signIn(await openShop(server(), 'templates'));
  const another = () => createPrintTemplatesStore(till.api.printTemplateAPI);
  return { store: another(), another };
}

const flags = (templates: readonly { name: string; is_default: boolean }[]) =>
  Object.fromEntries(templates.map((template) => [template.name, template.is_default]));

describe('print templates on the backend', { timeout: TEST_TIMEOUT_MS }, () => {
  it('keeps one default per type, locally as on the backend', async () => {
    const { store, another } = await signedInStore();
    const { create, update, setDefault, remove } = store.getState();
    const plain = await create({
      type: 'invoice',
      name: 'Plain',
      settings: defaultSettings('invoice'),
    });
    const branded = await create({
      type: 'invoice',
      name: 'Branded',
      settings: { branding: { accent_color: '#0a7d32' } },
      is_default: true,
    });
    const receipt = await create({ type: 'receipt', name: 'Till', settings: {}, is_default: true });
    expect(store.getState().getDefault('invoice')?._id).toBe(branded._id);

    await setDefault(plain._id);
    await update(branded._id, { name: 'Branded v2' });
    const local = flags(store.getState().templates);
    expect(local).toEqual({ 'Branded v2': false, Plain: true, Till: true });

    // A fresh store reads from the backend what this one showed.
    const reloaded = another();
    await reloaded.getState().fetch();
    expect(flags(reloaded.getState().templates)).toEqual(local);
    expect(reloaded.getState().getById(branded._id)?.settings).toEqual({
      branding: { accent_color: '#0a7d32' },
    });
    expect(tillReceiptTemplate(reloaded.getState().templates)?._id).toBe(receipt._id);

    await remove(plain._id);
    await store.getState().fetch('invoice');
    expect(store.getState().templates.map((template) => template.name)).toEqual(['Branded v2']);
    // With no default left the first template of the type is the one that prints.
    expect(store.getState().getDefault('invoice')?.name).toBe('Branded v2');
    expect(store.getState().getDefault('receipt')).toBeNull();
    expect(store.getState()).toMatchObject({ isLoading: false, hasFetched: true, error: null });
  });
});

describe('a failed fetch', () => {
  const failingBackend = (error: Error): PrintTemplateBackend => ({
    list: () => Promise.reject(error),
    create: () => Promise.resolve({ _id: 't1', type: 'invoice', name: 'Kept', is_default: true }),
    update: () => Promise.resolve(),
    delete: () => Promise.resolve(),
  });

  it.each([
    [
      'shows the server’s error text',
      new ApiError('Request failed with status 503', {
        kind: 'http',
        method: 'GET',
        url: '/sellers/me/print-templates',
        response: {
          status: 503,
          headers: new Headers(),
          data: { error: 'Templates are being migrated' },
        },
      }),
      'Templates are being migrated',
    ],
    [
      'falls back to its own text without an answer',
      new ApiError('Network Error', {
        kind: 'network',
        method: 'GET',
        url: '/sellers/me/print-templates',
      }),
      'Failed to load templates',
    ],
  ])('keeps the list and %s', async (_label, error, text) => {
    const store = createPrintTemplatesStore(failingBackend(error));
    await store.getState().create({ type: 'invoice', name: 'Kept', settings: {} });
    await store.getState().fetch();
    expect(store.getState()).toMatchObject({ error: text, isLoading: false, hasFetched: false });
    expect(store.getState().templates.map((template) => template.name)).toEqual(['Kept']);
  });
});

describe('listing once for the till', () => {
  it('asks the backend once, however many sales ask, and again only after a failure', async () => {
    let lists = 0;
    let fail = true;
    const backend: PrintTemplateBackend = {
      list: () => {
        lists += 1;
        return fail ? Promise.reject(new Error('no answer')) : Promise.resolve([]);
      },
      create: () => Promise.reject(new Error('unused')),
      update: () => Promise.resolve(),
      delete: () => Promise.resolve(),
    };
    const store = createPrintTemplatesStore(backend);
    await store.getState().ensureFetched();
    expect(lists).toBe(1);
    fail = false;
    await Promise.all([1, 2, 3].map(() => store.getState().ensureFetched()));
    expect(lists).toBe(2);
    await store.getState().ensureFetched();
    expect(lists).toBe(2);
  });
});
