import { beforeEach, describe, expect, it } from 'vitest';
import { freshConsole, type Harness } from '../testing/apiHarness';
import { jsonResponse } from '../testing/fakeBackend';
import type { PushPermission, PushService } from './pushNotifications';

type PushModule = typeof import('./pushNotifications');

let harness: Harness;
let push: PushModule;

beforeEach(async () => {
  harness = await freshConsole();
  harness.localStorage.setItem('auth_token', 'token-1');
  push = await import('./pushNotifications');
});

function service(fields: {
  permission?: PushPermission;
  afterRequest?: PushPermission;
  token?: string | null;
}): PushService {
  return {
    provider: 'test-push',
    permission: () => Promise.resolve(fields.permission ?? 'granted'),
    requestPermission: () => Promise.resolve(fields.afterRequest ?? 'denied'),
    getToken: () => Promise.resolve(fields.token === undefined ? 'tok/1' : fields.token),
    deviceModel: () => null,
    onReceived: () => () => undefined,
    onTapped: () => () => undefined,
  };
}

const tokenRequests = () =>
  harness.backend.requests.filter((request) => request.path.startsWith('/sellers/me/push-tokens'));

describe('push registration', () => {
  it('ends quietly without a push service, as in the desktop shell', async () => {
    await expect(push.registerForPushNotifications()).resolves.toBeNull();
    await push.unregisterPushNotifications();
    expect(harness.backend.requests).toEqual([]);
  });

  it('registers the token with the device and the service that issued it', async () => {
    harness.backend.on('POST', '/sellers/me/push-tokens', () => jsonResponse(201, {}));
    await expect(
      push.registerForPushNotifications(
        service({ permission: 'default', afterRequest: 'granted' }),
      ),
    ).resolves.toBe('tok/1');
    expect(tokenRequests()[0]?.body).toEqual({
      token: 'tok/1',
      platform: 'web',
      device_model: 'unknown',
      provider: 'test-push',
    });
  });

  it.each<[string, Parameters<typeof service>[0]]>([
    ['permission refused', { permission: 'default', afterRequest: 'denied' }],
    ['no token from the service', { token: null }],
  ])('sends nothing with %s', async (_case, fields) => {
    await expect(push.registerForPushNotifications(service(fields))).resolves.toBeNull();
    expect(tokenRequests()).toEqual([]);
  });

  it('still yields the token when the backend refuses it', async () => {
    harness.backend.on('POST', '/sellers/me/push-tokens', () => jsonResponse(500, {}));
    await expect(push.registerForPushNotifications(service({}))).resolves.toBe('tok/1');
  });

  it('deletes the token at sign-out without asking for permission', async () => {
    harness.backend.on('DELETE', '/sellers/me/push-tokens/tok%2F1', () => jsonResponse(200, {}));
    await push.unregisterPushNotifications(service({}));
    await push.unregisterPushNotifications(
      service({ permission: 'default', afterRequest: 'granted' }),
    );
    expect(tokenRequests().map((request) => `${request.method} ${request.url.pathname}`)).toEqual([
      'DELETE /api/v1/sellers/me/push-tokens/tok%2F1',
    ]);
  });
});
