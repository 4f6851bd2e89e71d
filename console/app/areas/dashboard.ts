/** The home dashboard, loaded on demand as one chunk. */
export { HomeDashboard } from '../../core/dashboard/HomeDashboard';
