import { describe, expect, it, vi } from 'vitest';
import { DEFAULT_API_BASE_URL, getApiBaseUrl } from './config';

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
