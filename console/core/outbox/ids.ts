/** Identifiers minted on the device. */
import { now } from '../platform/clock';

function randomFragment(): string {
  // The first 8 base-36 digits after the point of a random fraction.
  return Math.random().toString(36).slice(2, 10);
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
