/**
 * News that the backend answered a request: the sign of life that ends the sync engine's
 * waiting back-off. Kept apart from the client so the engine can listen without sending
 * its own requests through it.
 */

type Listener = () => void;

const listeners = new Set<Listener>();

/**
 * Whether an answer with this status came from the backend itself. A 5xx may come from
 * a gateway in front of a backend that is gone, so it proves nothing.
 */
export function isSignOfLife(status: number): boolean {
  return status >= 200 && status < 500;
}

export function reportBackendAnswer(): void {
  for (const listener of [...listeners]) {
    try {
      listener();
    } catch (error) {
      console.warn('[api] A listener of backend answers failed', error);
    }
  }
}

export function subscribeBackendAnswers(listener: Listener): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}
