import { describe, expect, it } from 'vitest';
import { createSseParser, type ServerSentEvent } from './sseParser';

const STREAM = [
  ': keep-alive',
  '',
  'event: change',
  'data: {"table":',
  'data:  "orders"}',
  '',
  'data: hello',
  '',
  'event:  ready ',
  '',
  '',
].join('\n');

const EXPECTED: ServerSentEvent[] = [
  { event: 'change', data: '{"table":"orders"}' },
  { event: 'message', data: 'hello' },
  { event: 'ready', data: '' },
];

function parse(chunks: string[]): ServerSentEvent[] {
  const events: ServerSentEvent[] = [];
  const parser = createSseParser((event) => events.push(event));
  for (const chunk of chunks) parser.push(chunk);
  return events;
}

function split(text: string, size: number): string[] {
  const chunks: string[] = [];
  for (let at = 0; at < text.length; at += size) chunks.push(text.slice(at, at + size));
  return chunks;
}

describe('server-sent event parser', () => {
  it.each([1, 2, 7, STREAM.length])(
    'reads the same events from chunks of %i characters',
    (size) => {
      expect(parse(split(STREAM, size))).toEqual(EXPECTED);
    },
  );

  it.each([1, 5])('reads CR LF line ends split across chunks of %i', (size) => {
    expect(parse(split(STREAM.replace(/\n/g, '\r\n'), size))).toEqual(EXPECTED);
  });

  it('holds back an event until its blank line arrives', () => {
    expect(parse(['event: change\ndata: {"table":"x"}\n'])).toEqual([]);
  });
});
