/** The notifications inbox, loaded on demand as one chunk. */
export { InboxScreen } from '../../core/notifications/InboxScreen';
