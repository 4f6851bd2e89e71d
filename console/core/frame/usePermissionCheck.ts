import { hasPermission, useAuthStore } from '../session/authStore';
import type { HasPermission } from './permissions';

/**
 * The session's permission test, for use while rendering: the caller re-renders whenever
 * who is signed in, or what they may do, changes.
 */
export function usePermissionCheck(): HasPermission {
  useAuthStore((state) => state.staff);
  useAuthStore((state) => state.isStaff);
  return hasPermission;
}
