/**
 * The manual printer fields: how typed text becomes the stored profile value, and what
 * is wrong with a value the seller typed. A doubtful value is still stored as the rule
 * for its field says (nothing typed is thrown away); the message only tells the seller
 * why printing to it will fail.
 */
import { DEFAULT_PRINTER_CONFIG } from '../printerProfile';

/** The highest TCP port; the shell refuses a higher one before connecting. */
export const MAX_TCP_PORT = 65535;

/** The network address as stored: the typed text without surrounding white space. */
export function hostFromInput(text: string): string {
  return text.trim();
}

/**
 * The port as stored: the number made of the typed digits, or the raw printing port when
 * there are none or they make 0. A number above 65535 is kept, so the seller sees it.
 */
export function portFromInput(text: string): number {
  const digits = text.replace(/\D/g, '');
  const port = Number(digits);
  return digits !== '' && Number.isSafeInteger(port) && port > 0
    ? port
    : DEFAULT_PRINTER_CONFIG.port;
}

/** The serial port as stored: no white space anywhere, upper case (com5 is COM5). */
export function comPortFromInput(text: string): string {
  return text.replace(/\s/g, '').toUpperCase();
}

/**
 * What a field shows: the seller's own typing while it still stands for the stored value,
 * otherwise the stored value (it was changed elsewhere, for example by picking a found
 * printer). This keeps "91a00" or "  10.0.0.5" on screen while they are being typed.
 */
export function shownFieldText(
  draft: string | null,
  stored: string,
  toStored: (text: string) => string,
): string {
  return draft !== null && toStored(draft) === stored ? draft : stored;
}

const IPV4_OCTET = /^(0|[1-9]\d{0,2})$/;

function isIpv4(text: string): boolean {
  const octets = text.split('.');
  return octets.length === 4 && octets.every((o) => IPV4_OCTET.test(o) && Number(o) <= 255);
}

function isIpv6(text: string): boolean {
  // A dotted IPv4 tail (::ffff:10.0.0.5) stands for the last two groups.
  const lastColon = text.lastIndexOf(':');
  const tail = text.slice(lastColon + 1);
  let groupsText = text;
  if (lastColon >= 0 && tail.includes('.')) {
    if (!isIpv4(tail)) return false;
    groupsText = `${text.slice(0, lastColon + 1)}0:0`;
  }
  const halves = groupsText.split('::');
  if (halves.length > 2) return false;
  const groups = halves.flatMap((half) => (half === '' ? [] : half.split(':')));
  if (!groups.every((group) => /^[0-9a-f]{1,4}$/i.test(group))) return false;
  return halves.length === 2 ? groups.length < 8 : groups.length === 8;
}

/** Why the typed network address cannot be printed to, or null when it can (or is empty). */
export function hostProblem(text: string): string | null {
  const host = hostFromInput(text);
  if (host === '' || isIpv4(host)) return null;
  if (host.startsWith('[') && host.endsWith(']') && isIpv6(host.slice(1, -1))) return null;
  if (isIpv6(host)) return `Put the IPv6 address ${host} in square brackets: [${host}].`;
  const withPort = /^(.+):(\d+)$/.exec(host);
  if (withPort?.[1] !== undefined && isIpv4(withPort[1])) {
    return `${host} includes a port. Enter ${withPort[1]} here and ${withPort[2]} under Port.`;
  }
  return `"${host}" is not an IP address. Enter the printer's address as four numbers, like 192.168.1.87.`;
}

/** Why the typed port will not print as the seller expects, or null. */
export function portProblem(text: string): string | null {
  const digits = text.replace(/\D/g, '');
  if (digits === '') {
    return text.trim() === ''
      ? null
      : `"${text}" has no digits, so port ${DEFAULT_PRINTER_CONFIG.port} is used.`;
  }
  const port = Number(digits);
  if (port === 0)
    return `Port ${digits} cannot be used, so ${DEFAULT_PRINTER_CONFIG.port} is used.`;
  if (port > MAX_TCP_PORT) {
    return `Port ${digits} is above ${MAX_TCP_PORT}, the highest port there is. Printing will fail until it is corrected.`;
  }
  if (digits !== text.trim()) return `Only the digits of "${text}" count: port ${port} is used.`;
  return null;
}

/** Why the typed installed-printer name is likely not the one Windows lists, or null. */
export function printerNameProblem(text: string): string | null {
  if (text.trim() === '' || text.trim() === text) return null;
  return `"${text}" starts or ends with a space. The name must match Windows exactly, spaces included.`;
}

/** Why the typed serial port is not a port name, or null. */
export function comPortProblem(text: string): string | null {
  const port = comPortFromInput(text);
  // A full device path (\\.\COM12) is opened as it stands.
  if (port === '' || /^COM[1-9]\d*$/.test(port) || port.startsWith('\\')) return null;
  return `"${port}" is not a COM port name. Use the outgoing port that Windows shows for the printer, like COM5.`;
}
