import { useState } from 'react';
import wordmarkUrl from './assets/kovrin-wordmark.svg';
import './StartupScreen.css';

export interface StartupScreenProps {
  /** Called once the wordmark has loaded, or failed to and the notice shows instead. */
  onSettled?: () => void;
}

/** Shown while the console starts: the wordmark and a spinner. */
export function StartupScreen({ onSettled }: StartupScreenProps) {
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
          onLoad={onSettled}
          onError={() => {
            setLogoFailed(true);
            onSettled?.();
          }}
        />
      )}
      <div className="startup-screen__spinner" role="status" aria-label="Starting" />
    </main>
  );
}
