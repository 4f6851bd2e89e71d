import { StrictMode, type ReactNode } from 'react';
import { Toaster } from '../ui';

/** Wraps the whole console: strict mode, and the toasts raised from any screen. */
export function Providers({ children }: { children: ReactNode }) {
  return (
    <StrictMode>
      {children}
      <Toaster />
    </StrictMode>
  );
}
