import { describe, expect, it } from 'vitest';
import { addProduct, openShop, sellAtTill } from '../../core/integration/backendShop';
import { backendForThisFile, newDevice, TEST_TIMEOUT_MS } from '../../core/integration/liveConsole';

const { server, openTill } = backendForThisFile();

/**
 * A signed-in till of a new shop with the editor's and the template list's stores loaded
 * fresh on it, so they talk to the running backend.
 */
async function signedIn(name: string) {
  const shop = await openShop(server(), name);
  const till = await openTill(newDevice());
  await till.signIn(shop);
  const templates = (await import('../templates/printTemplatesStore')).usePrintTemplatesStore;
  const editor = (await import('./templateEditorStore')).useTemplateEditorStore;
  const orderPages = await import('../orderPrinter/orderPages');
  return { shop, till, templates, editor, orderPages };
}

describe('the template editor on the backend', { timeout: TEST_TIMEOUT_MS }, () => {
  it('saves name, settings and the default mark, which leaves the other template', async () => {
    const { templates, editor, till } = await signedIn('editor');
    const { create } = templates.getState();
    const first = await create({ type: 'invoice', name: 'Plain', settings: {}, is_default: true });
    const second = await create({ type: 'invoice', name: 'Branded', settings: {} });

    await editor.getState().load(second._id);
    const { setName, setDefault, edit, save } = editor.getState();
    setName('  Branded v2 ');
    setDefault(true);
    edit((settings) => ({
      ...settings,
      header: { ...settings.header, document_title: 'TAX INVOICE' },
    }));
    expect(editor.getState().changed).toBe(true);

    expect(await save()).toBe(true);
    expect(editor.getState()).toMatchObject({
      changed: false,
      name: 'Branded v2',
      saveError: null,
    });
    // The list no longer marks the first template as the invoices' default.
    expect(templates.getState().getById(first._id)?.is_default).toBe(false);
    expect(templates.getState().getDefault('invoice')?._id).toBe(second._id);

    const stored = (await till.api.printTemplateAPI.list('invoice')) as Record<string, unknown>[];
    const byName: Record<string, Record<string, unknown> | undefined> = Object.fromEntries(
      stored.map((entry) => [String(entry.name), entry]),
    );
    expect(byName.Plain?.is_default).toBe(false);
    expect(byName['Branded v2']).toMatchObject({
      is_default: true,
      settings: { header: { document_title: 'TAX INVOICE' } },
    });
  });

  it.each([
    ['a blank name', '   ', "Name can't be empty.", false],
    [
      'a name the backend refuses',
      'x'.repeat(81),
      'name is too long (at most 80 characters)',
      true,
    ],
  ])('keeps the edits and says why on %s', async (_case, name, message, reachedBackend) => {
    const { templates, editor, till } = await signedIn('refused');
    const template = await templates
      .getState()
      .create({ type: 'receipt', name: 'Till slip', settings: {} });
    await editor.getState().load(template._id);
    editor.getState().setName(name);
    const sentBefore = till.requests.filter((request) => request.method === 'PUT').length;

    expect(await editor.getState().save()).toBe(false);
    expect(editor.getState()).toMatchObject({ changed: true, saveError: message, name });
    const sent = till.requests.filter((request) => request.method === 'PUT').length - sentBefore;
    expect(sent).toBe(reachedBackend ? 1 : 0);
    expect(templates.getState().getById(template._id)?.name).toBe('Till slip');

    // Discarding puts back what was saved.
    editor.getState().discard();
    expect(editor.getState()).toMatchObject({ changed: false, name: 'Till slip', saveError: null });
  });

  it('opens a template that is not in the list yet by listing, and says when it is gone', async () => {
    const { templates, editor, till } = await signedIn('opening');
    const made = await till.api.printTemplateAPI.create({
      type: 'delivery_manifest',
      name: 'Rider run',
      settings: { manifest: { rider_name: 'Otieno' } },
    });
    const id = (made as { _id: string })._id;
    expect(templates.getState().getById(id)).toBeNull();

    await editor.getState().load(id);
    expect(editor.getState()).toMatchObject({ status: 'ready', type: 'deliveryManifest' });
    // Stored settings are completed from the type's defaults.
    expect(editor.getState().settings?.manifest).toMatchObject({
      rider_name: 'Otieno',
      show_cod_column: true,
    });

    await editor.getState().load('65f0c0ffee00000000000000');
    expect(editor.getState().status).toBe('missing');
  });
});

describe('the order printer on the backend', { timeout: TEST_TIMEOUT_MS }, () => {
  it('loads every page of orders by the count the list answers with', async () => {
    const { shop, till, orderPages } = await signedIn('pages');
    const productId = await addProduct(server(), shop, { title: 'Sugar 1kg', price: 160 });
    for (let sale = 0; sale < 5; sale += 1) await sellAtTill(server(), shop, productId, 1);

    const loaded: string[] = [];
    const asked: number[] = [];
    await orderPages.loadAllOrders({
      fetchPage: async (page) => {
        asked.push(page);
        return (await till.api.orderAPI.list({ page, limit: 2 })).data;
      },
      append: (orders) => loaded.push(...orders.map((order) => order._id)),
      stopped: () => false,
    });
    expect(asked).toEqual([1, 2, 3]);
    expect(new Set(loaded).size).toBe(5);
  });
});
