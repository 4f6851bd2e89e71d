/**
 * The Node.js file function the camera tests use to load the reader's and writer's .wasm
 * files from disk (merging with core/integration/nodeRuntime.d.ts). Declared as a module,
 * as there: the console carries no Node typings, and nothing becomes a global.
 */

declare module 'node:fs/promises' {
  export function readFile(path: URL): Promise<Uint8Array>;
}
