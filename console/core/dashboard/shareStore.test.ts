import { describe, expect, it } from 'vitest';
import { shareStore, type ShareSurface } from './shareStore';

function surface(fields: Partial<ShareSurface> = {}) {
  const log: string[] = [];
  const built: ShareSurface = {
    canShare: () => false,
    share: () => Promise.resolve(),
    copy: () => Promise.resolve(),
    prompt: (message, value) => log.push(`prompt ${message}: ${value}`),
    tell: (message) => log.push(`tell ${message}`),
    openDomains: () => log.push('open domains'),
    ...fields,
  };
  return { built, log };
}

const abort = () => Object.assign(new Error('Share canceled'), { name: 'AbortError' });

describe('share store', () => {
  it.each<[string, string, Partial<ShareSurface>, string[]]>([
    [
      'without an address: explains and opens the domains screen',
      '',
      {},
      ['tell Add a domain first to share your store link.', 'open domains'],
    ],
    ['copied to the clipboard', 'main.co.ke', {}, ['tell Store link copied: https://main.co.ke']],
    [
      'copying refused: the link, then a prompt to copy it',
      'main.co.ke',
      { copy: () => Promise.reject(new Error('denied')) },
      ['tell https://main.co.ke', 'prompt Copy your store link: https://main.co.ke'],
    ],
    [
      'a cancelled share sheet ends silently',
      'main.co.ke',
      { canShare: () => true, share: () => Promise.reject(abort()) },
      [],
    ],
    [
      'a failing share sheet says why',
      'main.co.ke',
      { canShare: () => true, share: () => Promise.reject(new Error('Share sheet busy')) },
      ['tell Could not share: Share sheet busy'],
    ],
  ])('%s', async (_case, address, fields, expected) => {
    const { built, log } = surface(fields);
    await shareStore(address, built);
    expect(log).toEqual(expected);
  });

  it('shares the HTTPS link with the title "My store"', async () => {
    const shared: unknown[] = [];
    const { built } = surface({
      canShare: () => true,
      share: (data) => {
        shared.push(data);
        return Promise.resolve();
      },
    });
    await shareStore('main.co.ke', built);
    expect(shared).toEqual([
      { title: 'My store', text: 'https://main.co.ke', url: 'https://main.co.ke' },
    ]);
  });
});
