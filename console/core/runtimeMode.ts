import { registerOfflineWorker } from './offlineWorker';
import { isDesktopShell } from './shell';

export type RuntimeMode = 'desktop' | 'browser';

/**
 * Decides once, at start, whether the console runs inside the desktop shell, records it
 * on the root element (`data-shell`, read by styles and end-to-end tests) and starts the
 * browser-only offline worker when outside the shell.
 */
export function startRuntimeMode(
  root: Pick<HTMLElement, 'dataset'>,
  registerWorker: () => void = registerOfflineWorker,
): RuntimeMode {
  const mode: RuntimeMode = isDesktopShell() ? 'desktop' : 'browser';
  root.dataset.shell = mode;
  if (mode === 'browser') registerWorker();
  return mode;
}
