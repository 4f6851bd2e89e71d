import { useState } from 'react';
import wordmarkUrl from './assets/kovrin-wordmark.svg';
import './StartupScreen.css';

/** Shown while the console starts: the wordmark and a spinner. */
export function StartupScreen() {
  const [logoFailed, setLogoFailed] = useState(false);

  return (
    <main className="startup-screen" data-testid="startup-screen">
      {logoFailed ? (
        <p className="startup-screen__logo-error">Could not load the Kovrin logo.</p>
      ) : (
        <img
          className="startup-screen__wordmark"
          src={wordmarkUrl}
          alt="Kovrin"
          onError={() => {
            setLogoFailed(true);
          }}
        />
      )}
      <div className="startup-screen__spinner" role="status" aria-label="Starting" />
    </main>
  );
}
