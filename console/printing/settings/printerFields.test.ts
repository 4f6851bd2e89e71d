import { describe, expect, it } from 'vitest';
import {
  comPortFromInput,
  comPortProblem,
  hostFromInput,
  hostProblem,
  portFromInput,
  portProblem,
  printerNameProblem,
  shownFieldText,
} from './printerFields';

describe('stored form of typed fields', () => {
  it.each<[string, number]>([
    ['9100', 9100],
    ['91a00', 9100],
    ['515', 515],
    [' 6 0 0 1 ', 6001],
    ['', 9100],
    ['port', 9100],
    ['0', 9100],
    ['0000', 9100],
    ['007', 7],
    // Kept as typed: the shell refuses it, and the seller sees why on the test page.
    ['70000', 70000],
  ])('port %j is stored as %d', (typed, stored) => {
    expect(portFromInput(typed)).toBe(stored);
  });

  it('trims the network address and only the ends of it', () => {
    expect(hostFromInput('  192.168.1.87 \t')).toBe('192.168.1.87');
    expect(hostFromInput('192.168. 1.87')).toBe('192.168. 1.87');
  });

  it.each([
    ['com5', 'COM5'],
    [' COM 12 ', 'COM12'],
    ['\tcom3\n', 'COM3'],
  ])('COM port %j is stored as %s', (typed, stored) => {
    expect(comPortFromInput(typed)).toBe(stored);
  });
});

describe('shownFieldText', () => {
  const port = (text: string) => String(portFromInput(text));

  it.each<[string, string | null, string, string]>([
    ['the stored value before anything is typed', null, '9100', '9100'],
    ['the typing while it stands for the stored value', '91a00', '9100', '91a00'],
    ['an empty field that stands for the default', '', '9100', ''],
    // A found printer was picked after 515 was typed: it set port 9100.
    ['the stored value once it was changed elsewhere', '515', '9100', '9100'],
  ])('shows %s', (_label, draft, stored, shown) => {
    expect(shownFieldText(draft, stored, port)).toBe(shown);
  });

  it('keeps surrounding spaces of an address on screen while they are typed', () => {
    expect(shownFieldText(' 10.0.0.5', '10.0.0.5', hostFromInput)).toBe(' 10.0.0.5');
    expect(shownFieldText(' 10.0.0.5', '10.0.0.6', hostFromInput)).toBe('10.0.0.6');
  });
});

describe('hostProblem', () => {
  it.each([
    '',
    '   ',
    '192.168.1.87',
    '0.0.0.0',
    '255.255.255.255',
    '[::1]',
    '[fe80::1:2]',
    '[2001:db8:0:0:0:0:0:1]',
    '[::ffff:10.0.0.1]',
    ' 10.0.0.5 ',
  ])('accepts %j', (host) => {
    expect(hostProblem(host)).toBeNull();
  });

  it.each([
    ['printer.local', '"printer.local" is not an IP address'],
    ['192.168.1.256', '"192.168.1.256" is not an IP address'],
    ['192.168.1', '"192.168.1" is not an IP address'],
    ['192.168.01.1', '"192.168.01.1" is not an IP address'],
    ['[1:2:3:4:5:6:7::8]', '"[1:2:3:4:5:6:7::8]" is not an IP address'],
    ['[12345::]', '"[12345::]" is not an IP address'],
    ['fe80::1', 'Put the IPv6 address fe80::1 in square brackets: [fe80::1].'],
    ['192.168.1.87:9100', 'Enter 192.168.1.87 here and 9100 under Port.'],
  ])('names the bad address %j', (host, message) => {
    expect(hostProblem(host)).toContain(message);
  });
});

describe('portProblem', () => {
  it.each(['', '9100', '1', '65535', ' 515 '])('accepts %j', (port) => {
    expect(portProblem(port)).toBeNull();
  });

  it.each([
    ['91a00', 'Only the digits of "91a00" count: port 9100 is used.'],
    ['abc', '"abc" has no digits, so port 9100 is used.'],
    ['0', 'Port 0 cannot be used, so 9100 is used.'],
    ['65536', 'Port 65536 is above 65535'],
    ['70a000', 'Port 70000 is above 65535'],
  ])('explains %j', (port, message) => {
    expect(portProblem(port)).toContain(message);
  });
});

describe('names of installed printers and serial ports', () => {
  it.each([
    ['XP-80C', null],
    ['', null],
    ['XP-80C ', '"XP-80C " starts or ends with a space.'],
  ])('printer name %j', (name, message) => {
    const found = printerNameProblem(name);
    if (message === null) expect(found).toBeNull();
    else expect(found).toContain(message);
  });

  it.each([
    ['com5', null],
    ['COM12', null],
    ['\\\\.\\COM12', null],
    ['', null],
    ['COM0', '"COM0" is not a COM port name.'],
    ['bt printer', '"BTPRINTER" is not a COM port name.'],
  ])('COM port %j', (port, message) => {
    const found = comPortProblem(port);
    if (message === null) expect(found).toBeNull();
    else expect(found).toContain(message);
  });
});
