import { afterEach, describe, expect, it, vi } from 'vitest';
import { notify } from './notify';

/** A shell bridge whose notification service answers as a test says. */
function installShell(answers: { granted: boolean; request?: string | Error }) {
  const sent: unknown[] = [];
  const requests: number[] = [];
  const notification = {
    isPermissionGranted: () => Promise.resolve(answers.granted),
    requestPermission: () => {
      requests.push(1);
      const answer = answers.request ?? 'denied';
      return answer instanceof Error ? Promise.reject(answer) : Promise.resolve(answer);
    },
    send: (message: unknown) => sent.push(message),
  };
  vi.stubGlobal('window', { kovrinShell: { invoke: () => Promise.resolve(null), notification } });
  return { sent, requests };
}

async function settle() {
  await new Promise((resolve) => setTimeout(resolve, 0));
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('notify in the desktop shell', () => {
  it.each<[string, { granted: boolean; request?: string | Error }, number, number]>([
    ['permission already granted: shown without asking', { granted: true }, 0, 1],
    ['asked and granted', { granted: false, request: 'granted' }, 1, 1],
    ['asked and denied: nothing shown', { granted: false, request: 'denied' }, 1, 0],
    [
      'the request fails: nothing shown',
      { granted: false, request: new Error('bridge gone') },
      1,
      0,
    ],
  ])('%s', async (_case, answers, asked, shown) => {
    const shell = installShell(answers);
    expect(() => {
      notify('Offline sales synced', '3 sales reached the server.');
    }).not.toThrow();
    await settle();
    expect(shell.requests).toHaveLength(asked);
    expect(shell.sent).toEqual(
      shown === 1 ? [{ title: 'Offline sales synced', body: '3 sales reached the server.' }] : [],
    );
  });

  it('does nothing when the bridge has no notification service', () => {
    vi.stubGlobal('window', { kovrinShell: { invoke: () => Promise.resolve(null) } });
    expect(() => {
      notify('Saved offline', 'Product changes are queued.');
    }).not.toThrow();
  });
});

describe('notify in a browser', () => {
  it.each([
    ['granted', 1],
    ['default', 0],
    ['denied', 0],
  ])('with permission %s shows %i and never asks', (permission, shown) => {
    const created: unknown[] = [];
    const requestPermission = vi.fn();
    const FakeNotification = Object.assign(
      vi.fn(function (title: string, options: { body: string }) {
        created.push({ title, body: options.body });
      }),
      { permission, requestPermission },
    );
    vi.stubGlobal('window', {});
    vi.stubGlobal('Notification', FakeNotification);
    notify('Deleted offline', 'The product will be removed.');
    expect(created).toHaveLength(shown);
    expect(requestPermission).not.toHaveBeenCalled();
  });
});
