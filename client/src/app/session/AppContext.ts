import { createContext, useContext } from 'react';
import type { Company, User } from '../../core/store';
import type { Theme } from '../../ui/theme';
import type { Toast, ToastAction, ToastTone } from '../../ui/toastQueue';
import type { SupportView } from '../../core/rules/supportView';
import type { WriteAction, WriteContext } from '../../core/actions/writeContext';
import type { LogoutGuardState } from '../sync/logoutGuard';
import type { SyncMembers } from '../sync/useSyncOrchestration';
import type { ManagerOperations } from './useManagerOperations';
import type { MapPreferences } from './useMapPreferences';

export type SignInResult = { ok: true } | { ok: false; error: string };

/** What belongs to the administration portal, which this client does not contain. No screen
 * offers these; the support-view operations do nothing or answer false. */
export interface PortalOperations {
  loginAdminPortal: (identifier: string, password: string) => Promise<SignInResult>;
  startImpersonation: () => Promise<boolean>;
  toggleImpersonationEditMode: () => boolean;
  switchImpersonationTarget: () => Promise<boolean>;
  exitImpersonation: () => void;
  refreshAdminData: () => Promise<void>;
}

export interface AppContextValue extends SyncMembers, ManagerOperations, MapPreferences {
  ready: boolean;
  appTarget: 'customer';
  currentUser: User | null;
  effectiveUser: User | null;
  activeCompany: Company | null;
  /** Still reading the records named by the session. */
  loadingSession: boolean;
  impersonation: SupportView | null;
  managerDrivingMode: boolean;
  isBlocked: boolean;
  blockedReason: string | null;
  logoutGuardState: LogoutGuardState;
  activeTargetCustomerId: string | null;
  customStopOrder: string[];
  toasts: Toast[];
  theme: Theme;
  toggleTheme: () => void;

  loginCustomer: (identifier: string, password: string) => Promise<SignInResult>;
  confirmForceLogout: () => Promise<void>;
  cancelLogoutGuard: () => void;
  toggleManagerDrivingMode: () => void;
  setRouteStartCustomer: (customerId: string, order?: string[]) => void;
  clearRouteTarget: () => void;
  notify: (message: string, tone?: ToastTone, action?: ToastAction) => void;
  dismissToast: (id: string) => void;
  runToastAction: (id: string) => void;
  /**
   * Runs a write action as of this moment, then starts a push. A read-only support view refuses
   * it, after telling the user, with READ_ONLY; the action's own refusals pass on.
   */
  runWrite: <I, R>(action: WriteAction<I, R>, input: I) => Promise<R>;
  /** What a write action needs, as of this moment. */
  writeContext: () => WriteContext;
  portal: PortalOperations;
}

export const AppContext = createContext<AppContextValue | null>(null);

export function useApp(): AppContextValue {
  const value = useContext(AppContext);
  if (!value) throw new Error('useApp must be used inside AppProvider');
  return value;
}
