// Customer saves against the real local backend: online, refused, and queued in the
// outbox while the till is offline, then pushed when it is back.
import { describe, expect, it, vi } from 'vitest';
import { addCustomer, call, openShop, type Shop } from '../core/integration/backendShop';
import {
  TEST_TIMEOUT_MS,
  UNTIL,
  backendForThisFile,
  newDevice,
  type LiveConsole,
} from '../core/integration/liveConsole';

const { server, openTill } = backendForThisFile();

interface SignedIn {
  till: LiveConsole;
  shop: Shop;
  saves: typeof import('./customerSave');
}

/** A shop with one customer, and a till signed in to it that has pulled the customer. */
async function signedInTill(name: string): Promise<SignedIn & { customerId: string }> {
  const shop = await openShop(server(), name);
  const customerId = await addCustomer(server(), shop, {
    first_name: 'Otieno',
    last_name: 'Ochieng',
    email: 'otieno@example.co.ke',
  });
  const till = await openTill(newDevice());
  // Imported after the till so it shares the till's fresh modules (API client, outbox).
  const saves = await import('./customerSave');
  await till.signIn(shop);
  await vi.waitFor(() => {
    expect(till.tables.readTable('customers').map((row) => row._id)).toContain(customerId);
  }, UNTIL);
  return { till, shop, saves, customerId };
}

const serverCustomers = async (shop: Shop) => {
  const body = await call(server(), 'GET', '/buyers?limit=200', undefined, shop.token);
  return (Array.isArray(body.customers) ? body.customers : body.buyers) as Record<
    string,
    unknown
  >[];
};

describe('customer saves', { timeout: TEST_TIMEOUT_MS }, () => {
  it('creates offline in lower case, shows the row at once and pushes it when back online', async () => {
    const { till, shop, saves } = await signedInTill('create-offline');
    till.engine.setForcedOffline(true);

    const result = await saves.createCustomer(
      { first_name: 'Amina', email: '  AMINA@Duka.co.ke ', total_spent: 999 },
      true,
    );
    expect(result.kind).toBe('queued');
    const row = till.tables.readTable('customers').find((entry) => entry._id === result.id);
    expect(row).toMatchObject({ first_name: 'Amina', email: 'amina@duka.co.ke' });
    // Only the fields a till may write travel with the row.
    expect(row).not.toHaveProperty('total_spent');
    expect(await till.stored('outbox')).toEqual([
      expect.objectContaining({ table: 'customers', op: 'upsert' }),
    ]);
    expect(till.notifications).toContainEqual({
      title: 'Customer saved offline',
      body: "They'll sync to the server when you're back online.",
    });

    till.engine.setForcedOffline(false);
    await vi.waitFor(async () => {
      expect(till.outbox.outboxSize()).toBe(0);
      expect((await serverCustomers(shop)).map((entry) => entry.email)).toContain(
        'amina@duka.co.ke',
      );
    }, UNTIL);
  });

  it('merges two offline edits of one customer into one queued change', async () => {
    const { till, shop, saves, customerId } = await signedInTill('edit-offline');
    till.engine.setForcedOffline(true);

    expect(
      await saves.saveCustomerChange(customerId, {
        phone: '+254 700 000000',
        kra_pin: 'P051234567X',
      }),
    ).toEqual({ kind: 'queued' });
    expect(await saves.saveCustomerChange(customerId, { notes: 'Pays on Fridays' })).toEqual({
      kind: 'queued',
    });
    const queued = (await till.stored('outbox')) as { row: Record<string, unknown> }[];
    expect(queued).toHaveLength(1);
    expect(queued[0]?.row).toMatchObject({
      _id: customerId,
      phone: '+254 700 000000',
      kra_pin: 'P051234567X',
      notes: 'Pays on Fridays',
    });
    expect(till.notifications).toContainEqual({
      title: 'Saved offline',
      body: "Customer changes will sync when you're back online.",
    });

    till.engine.setForcedOffline(false);
    await vi.waitFor(async () => {
      expect(till.outbox.outboxSize()).toBe(0);
      const saved = await call(server(), 'GET', `/buyers/${customerId}`, undefined, shop.token);
      expect(saved.customer ?? saved.buyer ?? saved).toMatchObject({
        first_name: 'Otieno',
        phone: '+254 700 000000',
        notes: 'Pays on Fridays',
      });
    }, UNTIL);
  });

  it('saves online through the backend and reports a refusal instead of queueing it', async () => {
    const { till, saves, customerId } = await signedInTill('edit-online');

    const saved = await saves.saveCustomerChange(customerId, { notes: 'Online note' });
    expect(saved).toMatchObject({
      kind: 'saved',
      customer: { _id: customerId, notes: 'Online note' },
    });

    const missing = 'ffffffffffffffffffffffff';
    const refused = await saves
      .saveCustomerChange(missing, { notes: 'x' })
      .catch((error: unknown) => error);
    expect(saves.saveErrorText(refused, 'fallback')).not.toBe('fallback');
    expect(till.outbox.outboxSize()).toBe(0);
  });
});
