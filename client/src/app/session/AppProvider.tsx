// The application context, session side: who is signed in, the support view and driving mode,
// the route target, toasts, and the session's reactions to the backend's authentication events.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { readKey, removeKey, writeKey } from '../browserStorage';
import { useTheme } from '../../ui/useTheme';
import { AppContext, type AppContextValue, type PortalOperations, type SignInResult } from './AppContext';
import { restoreSession } from './restoreSession';
import type { AppServices, AuthEvent } from './services';
import { signInAdministrator, signInCustomer } from './signIn';
import { FORCED_SIGN_OUT_MESSAGE, signOutDevice } from './signOut';
import { DRIVING_MODE_KEY, SESSION_USER_KEY } from './storageKeys';
import { READ_ONLY_MESSAGE, readSupportView } from './supportView';
import { useBrowserOnline } from './useOnline';
import { CLOSED_GUARD } from '../sync/logoutGuard';
import { useSyncOrchestration } from '../sync/useSyncOrchestration';
import { StoreContext } from '../query/StoreContext';
import { useQueryOn } from '../query/useQuery';
import { companyById, userById } from '../../core/store/queries';
import { useToasts } from './useToasts';
import { useManagerOperations } from './useManagerOperations';
import { useMapCachePrewarm, useMapPreferences } from './useMapPreferences';
import { READ_ONLY, type WriteAction, type WriteContext } from '../../core/actions/writeContext';

export const SESSION_ENDED_MESSAGE = 'انتهت جلسة الدخول — بياناتك غير المرسلة محفوظة محلياً بأمان.';
const DRIVING_ON_MESSAGE = 'تم التبديل إلى وضع المندوب الميداني — يمكنك البيع والتوزيع مباشرة من حسابك';
const DRIVING_OFF_MESSAGE = 'تمت العودة إلى لوحة إدارة الشركة';

export function AppProvider({ services, children }: { services: AppServices; children: ReactNode }) {
  const { db } = services;
  const { theme, toggleTheme } = useTheme();
  const browserOnline = useBrowserOnline();
  const { toasts, notify, dismissToast, runToastAction } = useToasts();
  const mapPreferences = useMapPreferences(db, services.local, notify);

  const [ready, setReady] = useState(false);
  const [userId, setUserId] = useState<string | null>(null);
  const [impersonation, setImpersonation] = useState(() => readSupportView(services.session));
  const [managerDrivingMode, setDrivingMode] = useState(
    () => readKey(services.session, DRIVING_MODE_KEY) === 'true',
  );
  const [blockedReason, setBlockedReason] = useState<string | null>(null);
  const [logoutGuardState, setLogoutGuard] = useState(CLOSED_GUARD);
  const [activeTargetCustomerId, setTargetCustomer] = useState<string | null>(null);
  const [customStopOrder, setStopOrder] = useState<string[]>([]);

  const current = useQueryOn(db, userById, userId ?? '');
  const currentUser = current ?? null;
  const targetId = impersonation?.targetUserId ?? '';
  const supportTarget = useQueryOn(db, userById, targetId);
  const supportUser = impersonation ? supportTarget : null;
  const effectiveUser = supportUser ?? currentUser;
  const companyId = effectiveUser?.companyId ?? '';
  const company = useQueryOn(db, companyById, companyId);
  const activeCompany = company ?? null;
  // An empty id names no record: nothing is being read for it.
  const loadingSession =
    (current === undefined && userId !== null && userId !== '') ||
    (supportTarget === undefined && targetId !== '') ||
    (company === undefined && companyId !== '');
  const isBlocked = blockedReason !== null && impersonation === null;
  const signingOut = useRef(false);

  const signOutLocal = useCallback(
    async (purge: boolean) => {
      signingOut.current = true;
      try {
        await signOutDevice(services, purge);
      } finally {
        signingOut.current = false;
        setLogoutGuard(CLOSED_GUARD);
        setBlockedReason(null);
        setUserId(null);
        setImpersonation(null);
        setDrivingMode(false);
        setTargetCustomer(null);
        setStopOrder([]);
      }
    },
    [services],
  );

  const sync = useSyncOrchestration({
    services,
    session: { ready, activeCompany, currentUser, effectiveUser, impersonation, browserOnline },
    notify,
    signOutLocal,
    setLogoutGuard,
    logoutGuardOpen: logoutGuardState.open,
  });
  const { members: syncMembers, setLastSyncedAt } = sync;
  const { isOnline, quickPush, serverUnreachable } = syncMembers;

  // Event handlers see the latest state without being registered again.
  const latest = useRef({
    activeCompany,
    effectiveUser,
    currentUser,
    impersonation,
    isOnline,
    serverUnreachable,
  });
  useLayoutEffect(() => {
    latest.current = {
      activeCompany,
      effectiveUser,
      currentUser,
      impersonation,
      isOnline,
      serverUnreachable,
    };
  });
  useEffect(() => {
    let live = true;
    void restoreSession(services, () => latest.current.isOnline).then(({ user, background }) => {
      if (!live) return;
      setUserId(user?.id ?? null);
      setReady(true);
      void background.then(({ changed, signedOut }) => {
        if (!live) return;
        if (changed) setLastSyncedAt(new Date(services.now()).toISOString());
        if (signedOut) setUserId(null);
      });
    });
    return () => {
      live = false;
    };
  }, [services, setLastSyncedAt]);

  useEffect(() => {
    const onEvent = (event: AuthEvent) => {
      const state = latest.current;
      if (event === 'TOKEN_REFRESHED') {
        // Entries waiting for a valid session can go now.
        if (state.activeCompany && state.effectiveUser) quickPush();
      } else if (event === 'SIGNED_OUT') {
        // Our own sign-out handles its aftermath itself.
        if (signingOut.current || !state.isOnline || !readKey(services.local, SESSION_USER_KEY)) return;
        void db.outbox
          .count()
          .catch(() => Number.POSITIVE_INFINITY)
          .then((pending) => {
            if (signingOut.current) return;
            if (pending === 0) {
              removeKey(services.local, SESSION_USER_KEY);
              setUserId(null);
            } else {
              setBlockedReason(SESSION_ENDED_MESSAGE);
            }
          });
      }
    };
    // The backend client must not be called back from inside its own notification.
    const { data } = services.auth.onAuthStateChange((event) => void setTimeout(() => onEvent(event), 0));
    return () => data.subscription.unsubscribe();
  }, [db, quickPush, services]);

  const confirmForceLogout = useCallback(async () => {
    await signOutLocal(true);
    notify(FORCED_SIGN_OUT_MESSAGE, 'info');
  }, [notify, signOutLocal]);

  const loginCustomer = useCallback(
    async (identifier: string, password: string): Promise<SignInResult> => {
      const answer = await signInCustomer(services, identifier, password);
      if (!answer.ok) return answer;
      setBlockedReason(null);
      setDrivingMode(false);
      setUserId(answer.user.id);
      void answer.pull.then((outcome) => {
        if (outcome.ok) setLastSyncedAt(new Date(services.now()).toISOString());
      });
      return { ok: true };
    },
    [services, setLastSyncedAt],
  );

  const loginAdminPortal = useCallback(
    async (identifier: string, password: string): Promise<SignInResult> => {
      const answer = await signInAdministrator(services, identifier, password);
      if (!answer.ok) return answer;
      setImpersonation(null);
      setDrivingMode(false);
      setUserId(answer.user.id);
      return { ok: true };
    },
    [services],
  );

  const toggleManagerDrivingMode = useCallback(() => {
    const { effectiveUser: user, activeCompany: company } = latest.current;
    if (user?.role !== 'manager' || !company) return;
    const on = !managerDrivingMode;
    setDrivingMode(on);
    writeKey(services.session, DRIVING_MODE_KEY, String(on));
    notify(on ? DRIVING_ON_MESSAGE : DRIVING_OFF_MESSAGE, 'info');
  }, [managerDrivingMode, notify, services]);

  const setRouteStartCustomer = useCallback((customerId: string, order?: string[]) => {
    setTargetCustomer(customerId);
    if (order && order.length > 0) setStopOrder(order);
  }, []);

  const guardReadOnly = useCallback(() => {
    if (!latest.current.impersonation?.readOnly) return false;
    notify(READ_ONLY_MESSAGE, 'warn');
    return true;
  }, [notify]);

  const writeContext = useCallback(
    (): WriteContext => ({
      db,
      now: services.now,
      user: latest.current.effectiveUser,
      company: latest.current.activeCompany,
      // A record made while the server gives no answer is saved on the device, not being sent.
      isOnline: latest.current.isOnline && !latest.current.serverUnreachable,
    }),
    [db, services],
  );

  const runWrite = useCallback(
    async <I, R>(action: WriteAction<I, R>, input: I): Promise<R> => {
      if (guardReadOnly()) throw new Error(READ_ONLY);
      const result = await action(writeContext(), input);
      quickPush();
      return result;
    },
    [guardReadOnly, quickPush, writeContext],
  );

  const markSynced = useCallback(
    () => setLastSyncedAt(new Date(services.now()).toISOString()),
    [services, setLastSyncedAt],
  );
  useMapCachePrewarm(services.prewarmMapCache, Boolean(effectiveUser?.isActive) && isOnline);

  const managerOperations = useManagerOperations({
    services,
    latest,
    notify,
    guardReadOnly,
    markSynced,
    writeContext,
  });

  const portal = useMemo<PortalOperations>(
    () => ({
      loginAdminPortal,
      startImpersonation: () => Promise.resolve(false),
      toggleImpersonationEditMode: () => false,
      switchImpersonationTarget: () => Promise.resolve(false),
      exitImpersonation: () => undefined,
      refreshAdminData: () => Promise.resolve(),
    }),
    [loginAdminPortal],
  );

  const value = useMemo<AppContextValue>(
    () => ({
      ready,
      appTarget: 'customer',
      currentUser,
      effectiveUser,
      activeCompany,
      loadingSession,
      impersonation,
      managerDrivingMode,
      isBlocked,
      blockedReason: isBlocked ? blockedReason : null,
      logoutGuardState,
      activeTargetCustomerId,
      customStopOrder,
      toasts,
      theme,
      toggleTheme,
      ...syncMembers,
      markNotificationRead: (id: string) =>
        guardReadOnly() ? Promise.resolve() : syncMembers.markNotificationRead(id),
      markAllNotificationsRead: () =>
        guardReadOnly() ? Promise.resolve() : syncMembers.markAllNotificationsRead(),
      loginCustomer,
      confirmForceLogout,
      cancelLogoutGuard: () => setLogoutGuard(CLOSED_GUARD),
      toggleManagerDrivingMode,
      setRouteStartCustomer,
      clearRouteTarget: () => setTargetCustomer(null),
      notify,
      dismissToast,
      runToastAction,
      runWrite,
      writeContext,
      ...managerOperations,
      ...mapPreferences,
      portal,
    }),
    [
      ready,
      currentUser,
      effectiveUser,
      activeCompany,
      loadingSession,
      impersonation,
      managerDrivingMode,
      isBlocked,
      blockedReason,
      logoutGuardState,
      activeTargetCustomerId,
      customStopOrder,
      toasts,
      theme,
      toggleTheme,
      syncMembers,
      loginCustomer,
      confirmForceLogout,
      toggleManagerDrivingMode,
      setRouteStartCustomer,
      notify,
      dismissToast,
      runToastAction,
      guardReadOnly,
      runWrite,
      writeContext,
      managerOperations,
      mapPreferences,
      portal,
    ],
  );

  return (
    <StoreContext value={db}>
      <AppContext value={value}>{children}</AppContext>
    </StoreContext>
  );
}
