import { describe, expect, it, vi } from 'vitest';
import { DEFAULT_API_BASE_URL, getApiBaseUrl, getReceiptLinkBase } from './config';

describe('getApiBaseUrl', () => {
  it('uses the local back office when neither the build nor the shell says otherwise', () => {
    vi.stubEnv('VITE_API_BASE_URL', '');
    expect(DEFAULT_API_BASE_URL).toBe('http://127.0.0.1:8787/api/v1');
    expect(getApiBaseUrl()).toBe(DEFAULT_API_BASE_URL);
    vi.stubGlobal('window', {});
    expect(getApiBaseUrl()).toBe(DEFAULT_API_BASE_URL);
  });

  it('uses the build-time address when the build set one', () => {
    vi.stubEnv('VITE_API_BASE_URL', 'http://127.0.0.1:9000/api/v1');
    vi.stubGlobal('window', {});
    expect(getApiBaseUrl()).toBe('http://127.0.0.1:9000/api/v1');
  });

  it('prefers the address the shell injected, read when asked rather than at import', () => {
    vi.stubEnv('VITE_API_BASE_URL', 'http://127.0.0.1:9000/api/v1');
    vi.stubGlobal('window', { kovrinConfig: { apiBaseUrl: 'http://127.0.0.2:8787/api/v1' } });
    expect(getApiBaseUrl()).toBe('http://127.0.0.2:8787/api/v1');
  });

  it.each([
    ['an empty string', { apiBaseUrl: '' }],
    ['only spaces', { apiBaseUrl: '   ' }],
    ['no apiBaseUrl', {}],
    ['a number', { apiBaseUrl: 8787 }],
    ['a null config', null],
    ['a string config', 'http://127.0.0.2:8787/api/v1'],
  ])('ignores a shell config with %s', (_label, kovrinConfig) => {
    vi.stubEnv('VITE_API_BASE_URL', '');
    vi.stubGlobal('window', { kovrinConfig });
    expect(getApiBaseUrl()).toBe(DEFAULT_API_BASE_URL);
  });
});

describe('getReceiptLinkBase', () => {
  // The shell's or the serving backend's config | VITE_RECEIPT_LINK_BASE | VITE_API_BASE_URL
  it.each<[string, Record<string, unknown> | undefined, string, string, string]>([
    ['nothing set', undefined, '', '', 'http://127.0.0.1:8787/r/'],
    [
      'a handed receipt base, kept',
      { apiBaseUrl: 'http://127.0.0.1:9000/api/v1', receiptLinkBase: 'https://rcpt.example/r' },
      'http://127.0.0.1:7000/r/',
      '',
      'https://rcpt.example/r/',
    ],
    [
      'a handed backend only: its origin',
      { apiBaseUrl: 'http://127.0.0.1:9000/api/v1' },
      '',
      '',
      'http://127.0.0.1:9000/r/',
    ],
    [
      'a handed backend beats the build receipt base',
      { apiBaseUrl: 'https://shop.example:8443/api/v1' },
      'http://127.0.0.1:7000/r/',
      'http://127.0.0.1:8787/api/v1',
      'https://shop.example:8443/r/',
    ],
    [
      'an unreadable handed backend: the build receipt base',
      { apiBaseUrl: 'not a url' },
      'http://127.0.0.1:7000/r',
      '',
      'http://127.0.0.1:7000/r/',
    ],
    [
      'a handed empty receipt base is no setting',
      { apiBaseUrl: 'http://127.0.0.1:9000/api/v1', receiptLinkBase: ' ' },
      '',
      '',
      'http://127.0.0.1:9000/r/',
    ],
    ['the build receipt base', {}, 'http://127.0.0.1:7000/r/', '', 'http://127.0.0.1:7000/r/'],
    [
      'only a build backend: its origin',
      undefined,
      '',
      'https://api.example/api/v1',
      'https://api.example/r/',
    ],
  ])('%s', (_label, kovrinConfig, receiptEnv, apiEnv, expected) => {
    vi.stubEnv('VITE_RECEIPT_LINK_BASE', receiptEnv);
    vi.stubEnv('VITE_API_BASE_URL', apiEnv);
    vi.stubGlobal('window', kovrinConfig === undefined ? {} : { kovrinConfig });
    expect(getReceiptLinkBase()).toBe(expected);
  });
});
