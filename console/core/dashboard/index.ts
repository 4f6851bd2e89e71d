/** The home dashboard and the sync status pill it shows. */
export { HomeDashboard } from './HomeDashboard';
export { SyncStatusPill } from './SyncStatusPill';
export { useStoreUrl } from './useStoreUrl';
