interface ImportMetaEnv {
  /** Overrides the back office API address baked into a build. */
  readonly VITE_API_BASE_URL?: string;
  /** Overrides the base of receipt links baked into a build. */
  readonly VITE_RECEIPT_LINK_BASE?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
