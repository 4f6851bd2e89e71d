/**
 * The Node.js file functions the printing tests use beside those of
 * core/integration/nodeRuntime.d.ts (these declarations merge with those). Declared as
 * modules, as there: the console carries no Node typings, and nothing becomes a global.
 */

declare module 'node:fs/promises' {
  export function mkdir(path: string, options: { recursive: boolean }): Promise<unknown>;
  export function readFile(path: string, encoding: 'utf8'): Promise<string>;
  export function writeFile(path: string, data: string | Uint8Array): Promise<void>;
}

declare module 'node:path' {
  export function dirname(path: string): string;
}
