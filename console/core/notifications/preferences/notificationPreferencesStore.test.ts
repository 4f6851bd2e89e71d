import { beforeEach, describe, expect, it } from 'vitest';
import { freshConsole, type Harness } from '../../testing/apiHarness';
import { jsonResponse } from '../../testing/fakeBackend';

type StoreModule = typeof import('./notificationPreferencesStore');

const PATH = '/sellers/me/notification-preferences';
const SAVED = {
  language: 'en',
  defaults: {},
  event_channels: { new_order: { email: true } },
  quiet_hours: { enabled: false, start: '', end: '', timezone: '', allow_critical: true },
};

let harness: Harness;
let store: StoreModule['useNotificationPreferencesStore'];

beforeEach(async () => {
  harness = await freshConsole();
  harness.localStorage.setItem('auth_token', 'token-1');
  store = (await import('./notificationPreferencesStore')).useNotificationPreferencesStore;
  harness.backend
    .on('GET', PATH, () => jsonResponse(200, SAVED))
    .on('GET', `${PATH}/events`, () =>
      jsonResponse(200, { events: [{ id: 'new_order', group: 'orders', label: 'New order' }] }),
    );
  await store.getState().refresh();
});

describe('notification preferences', () => {
  it('loads catalogue and preferences into a draft that is not dirty', () => {
    expect(store.getState().catalog.map((event) => event.id)).toEqual(['new_order']);
    expect(store.getState().draft).toEqual(SAVED);
    expect(store.getState().isDirty()).toBe(false);
  });

  it('refuses to save Do Not Disturb without times and sends nothing', async () => {
    store.getState().setQuietHours({ enabled: true, start: '22:00' });
    const outcome = await store.getState().save();
    expect(outcome).toMatchObject({ status: 'refused', refusal: { end: 'End time is required' } });
    expect(harness.backend.requestsTo('PUT', PATH)).toEqual([]);
    expect(store.getState().isDirty()).toBe(true);
  });

  it('takes the answer of a save as both saved and draft', async () => {
    harness.backend.on('PUT', PATH, (request) =>
      jsonResponse(200, { ...(request.body as object), language: 'ar' }),
    );
    store.getState().setEventChannel('new_order', 'push', false);
    await expect(store.getState().save()).resolves.toEqual({
      status: 'saved',
      message: 'Notification preferences saved.',
    });
    expect(harness.backend.requestsTo('PUT', PATH)[0]?.body).toMatchObject({
      event_channels: { new_order: { email: true, push: false } },
    });
    expect(store.getState().serverPrefs?.language).toBe('ar');
    expect(store.getState().isDirty()).toBe(false);
  });

  it.each([
    [
      'the backend’s reason',
      400,
      { error: 'quiet_hours.start must be a time' },
      'quiet_hours.start must be a time',
    ],
    ['no reason: the error’s own text', 500, {}, 'Request failed with status code 500'],
  ])('a failed save shows %s and keeps the draft', async (_case, status, body, message) => {
    harness.backend.on('PUT', PATH, () => jsonResponse(status, body));
    store.getState().setLanguage('ar');
    await expect(store.getState().save()).resolves.toEqual({ status: 'failed', message });
    expect(store.getState().draft?.language).toBe('ar');
    expect(store.getState().isSaving).toBe(false);
  });

  it('discarding restores the saved preferences', () => {
    store.getState().setLanguage('ar');
    store.getState().resetDraft();
    expect(store.getState().draft).toEqual(SAVED);
    expect(store.getState().isDirty()).toBe(false);
  });

  it('keeps what it had and reports a failed reload', async () => {
    harness.backend.offline = true;
    await store.getState().refresh();
    expect(store.getState()).toMatchObject({ error: 'Network Error', isLoading: false });
    expect(store.getState().draft).toEqual(SAVED);
  });
});
