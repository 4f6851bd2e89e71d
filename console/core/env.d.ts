interface ImportMetaEnv {
  /** Overrides the back office API address baked into a build. */
  readonly VITE_API_BASE_URL?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
