/**
 * Where the browser printer card sends sellers for the apps that can kick the cash
 * drawer. The maker's download pages; they are only ever opened by the seller's click.
 */
export const DESKTOP_APP_URL = 'https://kovrin.example/download/desktop';
export const ANDROID_APP_URL = 'https://kovrin.example/download/android';
