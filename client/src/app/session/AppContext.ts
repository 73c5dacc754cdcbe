import { createContext, useContext } from 'react';
import type { Company, Invoice, User } from '../../core/store';
import type { InvoiceDraftInput } from '../../core/actions/commitDriverInvoice';
import type { Theme } from '../../ui/theme';
import type { Toast, ToastAction, ToastTone } from '../../ui/toastQueue';
import type { SupportView } from '../../core/rules/supportView';
import type { WriteContext } from '../../core/actions/writeContext';
import type { SyncMembers } from '../sync/useSyncOrchestration';

export interface LogoutGuardState {
  open: boolean;
  pendingCount: number;
  failedCount: number;
}

export type SignInResult = { ok: true } | { ok: false; error: string };

export interface AppContextValue extends SyncMembers {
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
  loginAdminPortal: (identifier: string, password: string) => Promise<SignInResult>;
  confirmForceLogout: () => Promise<void>;
  cancelLogoutGuard: () => void;
  toggleManagerDrivingMode: () => void;
  setRouteStartCustomer: (customerId: string, order?: string[]) => void;
  clearRouteTarget: () => void;
  notify: (message: string, tone?: ToastTone, action?: ToastAction) => void;
  dismissToast: (id: string) => void;
  runToastAction: (id: string) => void;
  /** True, after telling the user, when a read-only support view forbids writing. */
  guardReadOnly: () => boolean;
  /** Stores and queues a driver's invoice; throws the refusal's code. */
  commitDriverInvoice: (input: InvoiceDraftInput) => Promise<Invoice>;
  /** What a write action needs, as of this moment. */
  writeContext: () => WriteContext;

  startImpersonation: () => Promise<boolean>;
  toggleImpersonationEditMode: () => boolean;
  switchImpersonationTarget: () => Promise<boolean>;
  exitImpersonation: () => void;
  refreshAdminData: () => Promise<void>;
}

export const AppContext = createContext<AppContextValue | null>(null);

export function useApp(): AppContextValue {
  const value = useContext(AppContext);
  if (!value) throw new Error('useApp must be used inside AppProvider');
  return value;
}
