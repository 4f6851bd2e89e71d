/**
 * Where the authentication screens send someone who has just signed in. Normally home;
 * a screen that wants another first screen (registration opens the themes) names it just
 * before it completes the sign-in, and the authentication group's redirect takes it.
 */

export const HOME_PATH = '/';

let destination: string | null = null;

export function goAfterSignIn(path: string): void {
  destination = path;
}

/** The named destination, once; home when none was named. */
export function takeSignInDestination(): string {
  const path = destination ?? HOME_PATH;
  destination = null;
  return path;
}
