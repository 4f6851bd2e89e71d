// Drives a page of the real shell over its DevTools connection. Qt WebEngine refuses a
// browser-level client, so this talks to the page target's own WebSocket.

/** Waits for a page target whose URL starts with `urlPrefix`. */
export async function waitForPageTarget(port, urlPrefix, timeoutMs = 30000) {
  const deadline = Date.now() + timeoutMs;
  let lastError = 'no answer';
  while (Date.now() < deadline) {
    try {
      const response = await fetch(`http://127.0.0.1:${port}/json/list`);
      const targets = await response.json();
      const page = targets.find((t) => t.type === 'page' && t.url.startsWith(urlPrefix));
      if (page) return page;
      lastError = `targets: ${targets.map((t) => t.url).join(', ') || 'none'}`;
    } catch (error) {
      lastError = String(error);
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`no page at ${urlPrefix} on DevTools port ${port} (${lastError})`);
}

export class PageSession {
  #socket;
  #nextId = 0;
  #waiting = new Map();
  #listeners = new Set();

  static async connect(target) {
    const session = new PageSession();
    const socket = new WebSocket(target.webSocketDebuggerUrl);
    await new Promise((resolve, reject) => {
      socket.onopen = resolve;
      socket.onerror = () => reject(new Error(`cannot connect to ${target.webSocketDebuggerUrl}`));
    });
    socket.onmessage = (message) => session.#receive(JSON.parse(message.data));
    socket.onclose = () => {
      for (const { reject } of session.#waiting.values()) reject(new Error('DevTools connection closed'));
      session.#waiting.clear();
    };
    session.#socket = socket;
    return session;
  }

  #receive(message) {
    if (message.id !== undefined) {
      const waiter = this.#waiting.get(message.id);
      this.#waiting.delete(message.id);
      if (!waiter) return;
      if (message.error) waiter.reject(new Error(message.error.message));
      else waiter.resolve(message.result);
      return;
    }
    for (const listener of this.#listeners) listener(message);
  }

  send(method, params = {}, timeoutMs = 30000) {
    const id = ++this.#nextId;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.#waiting.delete(id);
        reject(new Error(`${method} had no answer in ${timeoutMs} ms`));
      }, timeoutMs);
      this.#waiting.set(id, {
        resolve: (value) => (clearTimeout(timer), resolve(value)),
        reject: (error) => (clearTimeout(timer), reject(error)),
      });
      this.#socket.send(JSON.stringify({ id, method, params }));
    });
  }

  onEvent(listener) {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  }

  /** Evaluates an expression in the page, awaiting a promise; throws on a page exception. */
  async evaluate(expression, timeoutMs = 30000) {
    const result = await this.send(
      'Runtime.evaluate',
      { expression, awaitPromise: true, returnByValue: true },
      timeoutMs,
    );
    if (result.exceptionDetails) {
      const detail = result.exceptionDetails.exception?.value ?? result.exceptionDetails.exception?.description;
      throw new Error(`page threw: ${detail ?? result.exceptionDetails.text}`);
    }
    return result.result.value;
  }

  /** Polls an expression until it is truthy. */
  async waitFor(expression, timeoutMs = 20000) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const value = await this.evaluate(expression);
      if (value) return value;
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${expression}`);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }

  close() {
    this.#socket.close();
  }
}
