/** The short tone that answers a scan. Sound is a courtesy: where audio fails, it is skipped. */
import { SCAN_TONE } from './scanFeedback';

let context: AudioContext | null = null;

export function playScanTone(frequencyHz: number): void {
  try {
    context ??= new AudioContext();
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
