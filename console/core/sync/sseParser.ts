/**
 * A reader of server-sent events for the streamed-GET fallback. Text arrives in chunks
 * that may split lines and events anywhere. An event ends at a blank line; lines that
 * start with ":" are comments; "event:" names the event (trimmed, "message" when
 * absent); "data:" lines are trimmed and joined without separators.
 */

export interface ServerSentEvent {
  event: string;
  data: string;
}

export function createSseParser(onEvent: (event: ServerSentEvent) => void) {
  let buffer = '';
  let name = '';
  let data = '';
  let hasData = false;

  function dispatch(): void {
    if (hasData || name !== '') onEvent({ event: name === '' ? 'message' : name, data });
    name = '';
    data = '';
    hasData = false;
  }

  function line(text: string): void {
    if (text === '') {
      dispatch();
    } else if (text.startsWith(':')) {
      // Comment (the server's keep-alive).
    } else if (text.startsWith('event:')) {
      name = text.slice('event:'.length).trim();
    } else if (text.startsWith('data:')) {
      data += text.slice('data:'.length).trim();
      hasData = true;
    }
  }

  return {
    push(chunk: string): void {
      // CR LF and lone CR end lines too; a CR at the very end may be the first half of a
      // CR LF split across chunks, so it waits for the next chunk.
      buffer = (buffer + chunk).replace(/\r\n|\r(?!$)/g, '\n');
      let end = buffer.indexOf('\n');
      while (end !== -1) {
        line(buffer.slice(0, end));
        buffer = buffer.slice(end + 1);
        end = buffer.indexOf('\n');
      }
    },
  };
}
