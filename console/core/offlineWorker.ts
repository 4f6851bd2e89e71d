/**
 * Hook for the offline service worker of the browser build.
 *
 * Only called outside the desktop shell: inside it the shell already serves every asset
 * from disk, and a worker would cache old bundles across shell updates.
 * Nothing is registered yet.
 */
export function registerOfflineWorker(): void {
  // Intentionally empty until the offline worker exists.
}
