/** Identifiers minted on the device. */
import { now } from '../platform/clock';

/**
 * A uniformly random fraction in [0, 1) from the system's secure generator: a sale's id
 * is the key of its public receipt page, so it must not be predictable from earlier ids
 * (Math.random's state can be recovered from a few of its outputs).
 */
function secureFraction(): number {
  const words = crypto.getRandomValues(new Uint32Array(2));
  // 53 random bits: the 32 of the first word and the top 21 of the second.
  return ((words[0] ?? 0) * 2 ** 21 + ((words[1] ?? 0) >>> 11)) / 2 ** 53;
}

function randomFragment(): string {
  // The first 8 base-36 digits after the point of a random fraction.
  return secureFraction().toString(36).slice(2, 10);
}

/**
 * A mutation id: the time in milliseconds in base 36, padded to 9 digits, a hyphen and
 * two random base-36 fragments. At most 26 characters; ids sort by time of minting.
 */
export function mintId(): string {
  return `${now().toString(36).padStart(9, '0')}-${randomFragment()}${randomFragment()}`;
}

/** A 24-digit lower-case hexadecimal object id: 8 digits of seconds, 16 random digits. */
export function mintObjectIdHex(): string {
  const seconds = Math.floor(now() / 1000)
    .toString(16)
    .padStart(8, '0');
  let random = '';
  for (let i = 0; i < 16; i += 1) random += Math.floor(Math.random() * 16).toString(16);
  return seconds + random;
}
