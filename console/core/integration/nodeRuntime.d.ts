/**
 * The few Node.js modules the integration tests use to run the local backend. The
 * console is typed for the web view and carries no Node typings, so these are declared
 * here as modules: nothing becomes a global, and console code cannot use them unnoticed.
 */

declare module 'node:child_process' {
  interface Readable {
    setEncoding(encoding: 'utf8'): void;
    on(event: 'data', listener: (chunk: string) => void): void;
  }

  export interface ChildProcess {
    readonly pid?: number;
    readonly exitCode: number | null;
    readonly signalCode: string | null;
    readonly stdout: Readable;
    readonly stderr: Readable;
    kill(signal?: 'SIGTERM' | 'SIGKILL'): boolean;
    on(event: 'exit', listener: (code: number | null, signal: string | null) => void): void;
    on(event: 'error', listener: (error: Error) => void): void;
  }

  export function spawn(
    command: string,
    args: readonly string[],
    options: { stdio: ['ignore', 'pipe', 'pipe'] },
  ): ChildProcess;
}

declare module 'node:fs/promises' {
  export function access(path: string, mode: number): Promise<void>;
  export function mkdtemp(prefix: string): Promise<string>;
  export function rm(path: string, options: { recursive: boolean; force: boolean }): Promise<void>;
}

declare module 'node:fs' {
  export const constants: { readonly X_OK: number };
}

declare module 'node:os' {
  export function tmpdir(): string;
}

declare module 'node:path' {
  export function join(...parts: string[]): string;
}

declare module 'node:url' {
  export function fileURLToPath(url: URL): string;
}

declare module 'node:process' {
  export const env: Readonly<Record<string, string | undefined>>;
}
