/** The console's version as the settings list and the account tab print it. */
export const APP_VERSION = '1.0.0';
export const APP_VERSION_LINE = `Kovrin Seller v${APP_VERSION}`;
