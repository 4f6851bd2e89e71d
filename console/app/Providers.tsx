import { StrictMode, type ReactNode } from 'react';

/** Wraps the whole console; the router and session providers are added here as they come. */
export function Providers({ children }: { children: ReactNode }) {
  return <StrictMode>{children}</StrictMode>;
}
