// An HTTP proxy on loopback in front of the local backend that plays the faults a shop's
// internet has: the backend gone (connections refused or reset), a black hole (the
// connection is accepted and never answered nor closed), a frozen backend (nothing
// answers until it wakes, then everything held is answered), a slow link, error answers
// from a gateway, and connections cut every few seconds. The mode is switched while the
// page runs; the streamed /sync/stream answer and CORS preflights pass through untouched
// in "pass" and "delay".
//
// Modes (setMode):
//   { kind: 'pass' }
//   { kind: 'drop' }                 refuses: every connection, open or new, is reset
//   { kind: 'blackhole' }            accepts, never answers, never closes; what it held
//                                    stays held after the mode changes (the page must give
//                                    up on those connections itself)
//   { kind: 'freeze' }               as a stopped process: nothing moves, open streams
//                                    included, until the mode changes; then what was held
//                                    is answered late
//   { kind: 'delay', ms }            each request waits `ms` before it is forwarded
//   { kind: 'status', status }       answers 500/502/503 with a JSON body; preflights are
//                                    allowed so the page sees the status, not a CORS error
//   { kind: 'cut', everyMs }         forwards, but resets every open connection each
//                                    `everyMs`
import { Buffer } from 'node:buffer';
import { createServer, request as forward } from 'node:http';
import { clearInterval, setInterval, setTimeout } from 'node:timers';
import { URL } from 'node:url';

const LOOPBACK = /^(127\.\d+\.\d+\.\d+|::1|localhost)$/;
const ERROR_STATUSES = new Set([500, 502, 503]);

/** Throws unless `mode` is one the proxy plays, naming what is wrong with it. */
export function checkMode(mode) {
  const kind = mode?.kind;
  const positive = (value) => Number.isFinite(value) && value > 0;
  switch (kind) {
    case 'pass':
    case 'drop':
    case 'blackhole':
    case 'freeze':
      return mode;
    case 'delay':
      if (!positive(mode.ms)) throw new Error(`A delay needs ms > 0, got ${String(mode.ms)}`);
      return mode;
    case 'status':
      if (!ERROR_STATUSES.has(mode.status)) {
        throw new Error(`An error answer is 500, 502 or 503, got ${String(mode.status)}`);
      }
      return mode;
    case 'cut':
      if (!positive(mode.everyMs)) {
        throw new Error(`Cutting needs everyMs > 0, got ${String(mode.everyMs)}`);
      }
      return mode;
    default:
      throw new Error(`Unknown fault mode ${JSON.stringify(mode)}`);
  }
}

/** The CORS headers a gateway's own answer needs for the page to read its status. */
function corsHeaders(request) {
  const origin = request.headers.origin;
  if (origin === undefined) return {};
  return {
    'access-control-allow-origin': origin,
    'access-control-allow-credentials': 'true',
    'access-control-allow-methods': 'GET, POST, PUT, PATCH, DELETE, OPTIONS',
    'access-control-allow-headers':
      request.headers['access-control-request-headers'] ?? 'authorization, content-type',
    'access-control-max-age': '0',
    vary: 'Origin',
  };
}

const REASONS = {
  500: 'Internal server error',
  502: 'Bad gateway',
  503: 'Service unavailable',
};

/**
 * Starts the proxy on a free port of 127.0.0.1 in front of `target` (an http origin on
 * loopback, e.g. `http://127.0.0.1:5123`). Resolves with:
 * - `origin`: the proxy's own origin; `apiBase(base)`: `base` with its origin replaced by
 *   the proxy's (hand that to the page);
 * - `setMode(mode)`, `mode()`;
 * - `log`: every request seen, as `{ at, method, path, mode, outcome }` (outcome: the
 *   status forwarded or answered, 'held', 'reset', or 'aborted' when the page gave up);
 * - `openConnections()`: how many connections from the page are open now;
 * - `close()`.
 */
export async function startFaultProxy({ target }) {
  const upstream = new URL(target);
  if (upstream.protocol !== 'http:' || !LOOPBACK.test(upstream.hostname)) {
    throw new Error(`The fault proxy only fronts http on loopback, got ${target}`);
  }
  let mode = { kind: 'pass' };
  let cutTimer = null;
  const sockets = new Set();
  /** Streams in flight (upstream answer piped to the page), paused by a freeze. */
  const flowing = new Set();
  /** Requests a freeze holds, forwarded once it ends. */
  let frozen = [];
  const log = [];

  const resetAll = () => {
    for (const socket of sockets) socket.resetAndDestroy();
  };

  const server = createServer();
  server.keepAliveTimeout = 60_000;
  // A held request may wait for minutes: no time-out of the server's own may end it.
  server.requestTimeout = 0;
  server.headersTimeout = 0;
  server.on('connection', (socket) => {
    if (mode.kind === 'drop') {
      socket.resetAndDestroy();
      return;
    }
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
    // A reset from either side is an expected part of the faults played here.
    socket.on('error', () => {});
  });
  server.on('clientError', (_error, socket) => socket.destroy());

  function pipeThrough(request, response, entry) {
    const outgoing = forward(
      {
        host: upstream.hostname,
        port: upstream.port,
        method: request.method,
        path: request.url,
        headers: { ...request.headers, host: upstream.host },
      },
      (answer) => {
        entry.outcome = answer.statusCode;
        response.writeHead(answer.statusCode ?? 502, answer.headers);
        // The event stream's headers reach the page at once, before its first event.
        response.flushHeaders();
        const stream = { answer, response, paused: false };
        flowing.add(stream);
        const done = () => flowing.delete(stream);
        answer.on('end', done);
        answer.on('error', () => {
          done();
          response.destroy();
        });
        response.on('close', () => {
          done();
          answer.destroy();
        });
        if (mode.kind === 'freeze' || mode.kind === 'blackhole') {
          stream.paused = true;
        } else {
          answer.pipe(response);
        }
      },
    );
    outgoing.on('error', () => {
      // The backend is not there: the page sees the connection end, as it would.
      entry.outcome = 'reset';
      request.socket.resetAndDestroy();
    });
    request.pipe(outgoing);
  }

  function answerWithStatus(request, response, entry, status) {
    const body = JSON.stringify({ error: REASONS[status], message: REASONS[status] });
    // Whatever the page sent is read to its end, so the connection can be kept alive.
    request.resume();
    if (request.method === 'OPTIONS') {
      entry.outcome = 204;
      response.writeHead(204, corsHeaders(request));
      response.end();
      return;
    }
    entry.outcome = status;
    response.writeHead(status, {
      ...corsHeaders(request),
      'content-type': 'application/json',
      'content-length': Buffer.byteLength(body),
    });
    response.end(body);
  }

  server.on('request', (request, response) => {
    const entry = {
      at: Date.now(),
      method: request.method,
      path: request.url,
      mode: mode.kind,
      outcome: 'held',
    };
    log.push(entry);
    response.on('close', () => {
      if (entry.outcome === 'held' && !response.writableFinished) entry.outcome = 'aborted';
    });
    switch (mode.kind) {
      case 'drop':
        entry.outcome = 'reset';
        request.socket.resetAndDestroy();
        return;
      case 'blackhole':
        // Read and forgotten: the connection stays open with no answer.
        request.resume();
        return;
      case 'freeze':
        frozen.push(() => pipeThrough(request, response, entry));
        return;
      case 'status':
        answerWithStatus(request, response, entry, mode.status);
        return;
      case 'delay':
        setTimeout(() => {
          if (!request.socket.destroyed) pipeThrough(request, response, entry);
        }, mode.ms);
        return;
      default:
        pipeThrough(request, response, entry);
    }
  });

  function setMode(next) {
    checkMode(next);
    const previous = mode;
    mode = next;
    if (cutTimer !== null) {
      clearInterval(cutTimer);
      cutTimer = null;
    }
    if (next.kind === 'drop' || next.kind === 'status') {
      // The backend is gone, or a gateway stands in its place: its open streams end.
      resetAll();
    } else if (next.kind === 'freeze' || next.kind === 'blackhole') {
      for (const stream of flowing) {
        if (stream.paused) continue;
        stream.answer.unpipe(stream.response);
        stream.answer.pause();
        stream.paused = true;
      }
    } else if (next.kind === 'cut') {
      cutTimer = setInterval(resetAll, next.everyMs);
    }
    const live = next.kind !== 'freeze' && next.kind !== 'blackhole';
    if (previous.kind === 'freeze' && live) {
      // The process wakes: what it held is answered, and its streams move again.
      const held = frozen;
      frozen = [];
      for (const resume of held) resume();
      for (const stream of flowing) {
        if (!stream.paused) continue;
        stream.paused = false;
        stream.answer.pipe(stream.response);
      }
    }
  }

  await new Promise((resolveListen, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolveListen);
  });
  const { port } = server.address();
  const origin = `http://127.0.0.1:${port}`;

  return {
    origin,
    apiBase(base) {
      const url = new URL(base);
      return `${origin}${url.pathname}`;
    },
    setMode,
    mode: () => mode,
    log,
    openConnections: () => sockets.size,
    async close() {
      if (cutTimer !== null) clearInterval(cutTimer);
      frozen = [];
      for (const socket of sockets) socket.destroy();
      await new Promise((done) => server.close(() => done()));
    },
  };
}
