/** The short tone that answers a scan. Sound is a courtesy: where audio fails, it is skipped. */
import { SCAN_TONE } from './scanFeedback';

let context: AudioContext | null = null;

/** Whether the page may start audio without a gesture now (the user has used the page). */
function audioAllowed(): boolean {
  const activation = (navigator as { userActivation?: { hasBeenActive: boolean } }).userActivation;
  return activation === undefined || activation.hasBeenActive;
}

/**
 * Opens the audio output ahead of the first scan. Opening it blocks the page for tens of
 * milliseconds, which the first scan of a visit would otherwise wait behind. Only once the
 * page has been used: before that the browser would open it muted.
 */
export function prepareScanTone(): void {
  if (context !== null || !audioAllowed()) return;
  try {
    context = new AudioContext();
  } catch {
    // No audio device: the first tone tries again, and the toast says what happened.
  }
}

export function playScanTone(frequencyHz: number): void {
  try {
    context ??= new AudioContext();
    if (context.state === 'suspended') void context.resume();
    const oscillator = context.createOscillator();
    const gain = context.createGain();
    oscillator.frequency.value = frequencyHz;
    gain.gain.value = SCAN_TONE.gain;
    oscillator.connect(gain).connect(context.destination);
    const start = context.currentTime;
    oscillator.start(start);
    oscillator.stop(start + SCAN_TONE.durationMs / 1000);
  } catch {
    // No audio device, or autoplay refused: the toast still says what happened.
  }
}
