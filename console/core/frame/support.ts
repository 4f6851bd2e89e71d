/** Where sellers write for help. */
export const SUPPORT_EMAIL = 'support@kovrin.shop';
