/** The settings sections built so far, loaded on demand as one chunk inside the settings frame. */
export { NotificationPreferencesScreen } from '../../core/notifications/preferences/NotificationPreferencesScreen';
export { PrinterSettingsScreen } from '../../printing/settings/PrinterSettingsScreen';
