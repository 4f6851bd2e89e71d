import { describe, expect, it } from 'vitest';
import { storeAddress, storeLink } from './storeAddress';

describe('store address', () => {
  it.each([
    [
      'the primary active domain',
      {
        slug: 'mama',
        custom_domains: [
          { domain: 'first.co.ke', status: 'active' },
          { domain: 'main.co.ke', status: 'active', primary: true },
        ],
      },
      'main.co.ke',
    ],
    [
      'else the first active one (a pending primary does not count)',
      {
        custom_domains: [
          { domain: 'soon.co.ke', status: 'pending', primary: true },
          { domain: 'live.co.ke', status: 'active' },
        ],
      },
      'live.co.ke',
    ],
    ['else the slug under the storefront domain', { slug: 'mama-mboga' }, 'mama-mboga.kovrin.shop'],
    ['else nothing', { email: 'owner@example.com' }, ''],
    ['nothing for no seller', null, ''],
  ])('%s', (_case, seller, address) => {
    expect(storeAddress(seller)).toBe(address);
  });

  it('links over HTTPS unless the address names its scheme', () => {
    expect(storeLink('main.co.ke')).toBe('https://main.co.ke');
    expect(storeLink('http://127.0.0.1:8787/s/mama')).toBe('http://127.0.0.1:8787/s/mama');
  });
});
