/** The account screen, loaded on demand as one chunk. */
export { AccountScreen } from '../../core/frame/AccountScreen';
