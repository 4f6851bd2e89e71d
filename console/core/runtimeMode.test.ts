import { describe, expect, it, vi } from 'vitest';
import { startRuntimeMode } from './runtimeMode';

describe('startRuntimeMode', () => {
  it.each([
    ['desktop', { kovrinShell: { invoke: () => Promise.resolve(null) } }, 0],
    ['browser', {}, 1],
  ] as const)(
    'marks the page as %s and registers the offline worker %i time(s)',
    (mode, win, registrations) => {
      vi.stubGlobal('window', win);
      const root = { dataset: {} as DOMStringMap };
      const registerWorker = vi.fn();

      expect(startRuntimeMode(root, registerWorker)).toBe(mode);
      expect(root.dataset.shell).toBe(mode);
      expect(registerWorker).toHaveBeenCalledTimes(registrations);
    },
  );
});
