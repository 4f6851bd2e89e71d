import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';

export default defineConfig({
  plugins: [react()],
  // The shell serves dist/ at the root of kovrin://app/ and answers unknown paths with
  // index.html, so asset URLs must be absolute: with './' a deep link such as
  // /sales/123 would look for its scripts under /sales/.
  base: '/',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // The shell embeds Qt WebEngine 6.4, which is Chromium 102; newer syntax or CSS
    // would leave the till on a blank page.
    target: 'chrome102',
    cssTarget: 'chrome102',
    // Keep every asset a same-origin file instead of a data: URL, so the shell can hold a
    // strict img-src 'self' policy and a missing file shows up as a load error.
    assetsInlineLimit: 0,
    // The feature areas load on demand (app/lazyScreens.ts); the first chunk is what the
    // till and sign-in need before anything shows: React, React DOM, React Router, the
    // design system, the frame, the sign-in screens and the till, about 850 kB minified
    // (265 kB gzip; bench/bundle_bench.mjs reports it). The warning is set just above that,
    // so it speaks up when a back-office screen or library slips into the first load.
    chunkSizeWarningLimit: 900,
  },
  // Development servers stay on loopback: a till's console is never served to the LAN.
  server: { host: '127.0.0.1', port: 5173, strictPort: true },
  preview: { host: '127.0.0.1', port: 4173, strictPort: true },
  test: {
    environment: 'node',
    include: ['{app,core,printing,ui,orders,catalogue,customers}/**/*.test.{ts,tsx}'],
    restoreMocks: true,
    unstubGlobals: true,
    unstubEnvs: true,
  },
});
