// The sync side of the application context: connectivity with the simulated-offline switch,
// the push after each write, the manual sync, the background loop, the safe sign-out and the
// emergency copy.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { Company, SyncState, User } from '../../core/store';
import type { LogoutGuardState } from './logoutGuard';
import { useQueryOn } from '../query/useQuery';
import {
  failedOutboxCount as countFailed,
  pendingOutboxCount as countPending,
} from '../../core/store/queries';
import type { AppServices } from '../session/services';
import type { SupportView } from '../../core/rules/supportView';
import type { ToastTone } from '../../ui/toastQueue';
import { buildEmergencySnapshot, deliverSnapshot } from '../../core/sync/emergencySnapshot';
import { resultState, summarizeOutbox, type PushOptions, type PushResult } from '../../core/sync/pushPass';
import type { PullResult } from '../../core/sync/pullOnce';
import { isNoAnswer } from '../../core/sync/pushErrors';
import { syncMessages } from './syncMessages';

export const LOOP_PERIOD_MS = 12_000;
const SIGN_OUT_PUSH_WAIT_MS = 2_500;
const SIGN_OUT_GPS_WAIT_MS = 1_200;

export interface SyncSession {
  ready: boolean;
  activeCompany: Company | null;
  currentUser: User | null;
  effectiveUser: User | null;
  impersonation: SupportView | null;
  browserOnline: boolean;
}

interface SyncOrchestrationInput {
  services: AppServices;
  session: SyncSession;
  notify: (message: string, tone?: ToastTone) => void;
  signOutLocal: (purge: boolean) => Promise<void>;
  setLogoutGuard: (state: LogoutGuardState) => void;
  logoutGuardOpen: boolean;
}

const isWorkingRole = (role: string | undefined) => role === 'driver' || role === 'manager';

function within<T>(promise: Promise<T>, ms: number): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, ms);
    void promise
      .catch(() => undefined)
      .finally(() => {
        clearTimeout(timer);
        resolve();
      });
  });
}

export function useSyncOrchestration(input: SyncOrchestrationInput) {
  const { services, session, notify, signOutLocal, setLogoutGuard } = input;
  const { sync, db } = services;
  const [simulatedOffline, setSimulatedOffline] = useState(false);
  const [syncState, setSyncState] = useState<SyncState>('synced');
  const [lastSyncedAt, setLastSyncedAt] = useState<string | null>(null);
  // The browser may say online while the server gives no answer at all; the status says which.
  const [serverUnreachable, setServerUnreachable] = useState(false);
  const [lastReachedAt, setLastReachedAt] = useState<string | null>(null);
  const isOnline = session.browserOnline && !simulatedOffline;
  const pendingOutboxCount = useQueryOn(db, countPending) ?? 0;
  const failedOutboxCount = useQueryOn(db, countFailed) ?? 0;

  const latest = useRef({ session, isOnline, simulatedOffline, guardOpen: input.logoutGuardOpen });
  useLayoutEffect(() => {
    latest.current = { session, isOnline, simulatedOffline, guardOpen: input.logoutGuardOpen };
  });

  const markSynced = useCallback(() => setLastSyncedAt(new Date(services.now()).toISOString()), [services]);

  /** Whether the server answered: true for any answer, false for none; undefined tells nothing. */
  const noteReach = useCallback(
    (reached: boolean | undefined) => {
      if (reached === undefined) return;
      setServerUnreachable(!reached);
      if (reached) setLastReachedAt(new Date(services.now()).toISOString());
    },
    [services],
  );
  const notePush = useCallback(
    (result: PushResult | null) => noteReach(result === null ? undefined : result.reached),
    [noteReach],
  );
  const notePull = useCallback(
    (outcome: PullResult | null) => {
      if (outcome === null) return;
      if (outcome.ok) noteReach(true);
      else if (isNoAnswer(outcome.error)) noteReach(false);
    },
    [noteReach],
  );

  const pushOptions = useCallback((retryAll: boolean): PushOptions => {
    const { impersonation, activeCompany, effectiveUser } = latest.current.session;
    const options: PushOptions = { forceRetryAll: retryAll };
    if (impersonation) {
      options.impersonationSessionId = impersonation.sessionId;
      options.impersonationReadOnly = impersonation.readOnly;
    }
    if (activeCompany) options.activeCompanyId = activeCompany.id;
    if (effectiveUser) options.actorUserId = effectiveUser.id;
    return options;
  }, []);

  const quickPush = useCallback(() => {
    const { isOnline: online, simulatedOffline: simulated, session: current } = latest.current;
    if (!online || current.impersonation?.readOnly) {
      setSyncState('offline_saved');
      return;
    }
    setSyncState('syncing');
    void sync
      .pushOutbox(simulated, pushOptions(false))
      .then((result) => {
        setSyncState(result.state);
        notePush(result);
        if (result.flushed > 0) markSynced();
      })
      .catch(() => setSyncState('offline_saved'));
  }, [markSynced, notePush, pushOptions, sync]);

  const triggerSyncNow = useCallback(
    async (retryAll = false) => {
      const { isOnline: online, simulatedOffline: simulated, session: current } = latest.current;
      if (!online) {
        setSyncState('offline_saved');
        return;
      }
      if (current.impersonation?.readOnly) return;
      setSyncState('syncing');
      const result = await sync.pushOutbox(simulated, pushOptions(retryAll)).catch(() => null);
      notePush(result);
      const { activeCompany, currentUser, impersonation } = current;
      let pulled = 0;
      let pullUnanswered = false;
      // A push that got no answer at all says the pull would get none either.
      if (result?.reached !== false && !impersonation && activeCompany && isWorkingRole(currentUser?.role)) {
        const outcome = await sync
          .pullCompany(activeCompany.id, { incremental: true, pruneDeleted: retryAll })
          .catch(() => null);
        notePull(outcome);
        if (outcome?.ok) pulled = outcome.changedCount;
        pullUnanswered = outcome !== null && !outcome.ok && isNoAnswer(outcome.error);
        void sync.uploadGpsBuffer(activeCompany.id, simulated, currentUser?.id).catch(() => undefined);
      }
      const flushed = result?.flushed ?? 0;
      if (flushed > 0 || pulled > 0) markSynced();
      setSyncState(result?.state ?? 'offline_saved');

      if (latest.current.guardOpen) {
        const summary = await summarizeOutbox(db).catch(() => null);
        if (summary?.remaining === 0) {
          notify(syncMessages.guardSynced, 'success');
          await signOutLocal(false);
          return;
        }
        if (summary) {
          setLogoutGuard({
            open: true,
            pendingCount: summary.remaining,
            failedCount: summary.permanentFailed,
          });
        }
      }
      const unanswered = result?.reached === false || (result?.reached === undefined && pullUnanswered);
      if (flushed > 0) notify(syncMessages.synced(flushed), 'success');
      else if (retryAll && (result?.permanentFailed ?? 0) > 0) {
        notify(syncMessages.needsReview(result?.permanentFailed ?? 0), 'warn');
      } else if (retryAll) {
        // A sync the user asked for always says how it went.
        const left = result?.remaining ?? 0;
        if (unanswered) notify(syncMessages.unreachable, 'warn');
        else if (result === null) notify(syncMessages.failed, 'warn');
        else if (left > 0) notify(syncMessages.left(left), 'warn');
        else notify(syncMessages.upToDate, 'success');
      }
    },
    [db, markSynced, notePull, notePush, notify, pushOptions, setLogoutGuard, signOutLocal, sync],
  );

  const toggleSimulatedOffline = useCallback(() => {
    const turningOn = !latest.current.simulatedOffline;
    setSimulatedOffline(turningOn);
    notify(
      turningOn ? syncMessages.simulatedOfflineOn : syncMessages.simulatedOfflineOff,
      turningOn ? 'warn' : 'info',
    );
  }, [notify]);

  // The background loop, rebuilt whenever who, where or whether online changes.
  const companyId = session.activeCompany?.id;
  const userId = session.currentUser?.id;
  const loopRuns =
    session.ready &&
    !session.impersonation &&
    companyId !== undefined &&
    isWorkingRole(session.currentUser?.role);
  useEffect(() => {
    if (!loopRuns || companyId === undefined) return;
    if (!isOnline) {
      sync.unsubscribeCompanyChanges();
      return;
    }
    void triggerSyncNow(false);
    sync.subscribeCompanyChanges(companyId, { onDataChanged: markSynced });
    const tick = () => {
      if (document.visibilityState === 'hidden') return;
      const simulated = latest.current.simulatedOffline;
      void (async () => {
        const result = await sync.pushOutbox(simulated, pushOptions(false));
        setSyncState(result.state);
        notePush(result);
        const pulled = await sync.pullCompany(companyId, { incremental: true });
        notePull(pulled);
        if (result.flushed > 0 || (pulled.ok && pulled.changedCount > 0)) markSynced();
        void sync.uploadGpsBuffer(companyId, simulated, userId).catch(() => undefined);
      })().catch(() => undefined);
    };
    const timer = setInterval(tick, LOOP_PERIOD_MS);
    const onVisible = () => {
      if (document.visibilityState === 'visible') tick();
    };
    document.addEventListener('visibilitychange', onVisible);
    window.addEventListener('focus', tick);
    return () => {
      clearInterval(timer);
      document.removeEventListener('visibilitychange', onVisible);
      window.removeEventListener('focus', tick);
      sync.unsubscribeCompanyChanges();
    };
    // triggerSyncNow reads the latest state itself; the loop restarts only for these conditions.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [loopRuns, companyId, userId, isOnline, sync]);

  const requestSafeLogout = useCallback(async () => {
    await sync.waitForRunningPush(SIGN_OUT_PUSH_WAIT_MS);
    try {
      let summary = await summarizeOutbox(db);
      const { isOnline: online, simulatedOffline: simulated, session: current } = latest.current;
      if (summary.remaining > 0 && online) {
        await sync.pushOutbox(simulated, pushOptions(true)).catch(() => undefined);
        summary = await summarizeOutbox(db);
      }
      if (summary.remaining > 0) {
        setLogoutGuard({ open: true, pendingCount: summary.remaining, failedCount: summary.permanentFailed });
        return;
      }
      if (current.activeCompany && online) {
        await within(
          sync.uploadGpsBuffer(current.activeCompany.id, simulated, current.effectiveUser?.id),
          SIGN_OUT_GPS_WAIT_MS,
        );
      }
    } catch {
      // An unreadable outbox: the local sign-out keeps every local record.
    }
    await signOutLocal(false);
  }, [db, pushOptions, setLogoutGuard, signOutLocal, sync]);

  const discardDeadLetterMutation = useCallback(
    async (entryId: string) => {
      const discarded = await sync.discardOutboxEntry(entryId);
      const summary = await summarizeOutbox(db);
      setSyncState(resultState(summary.remaining, summary.permanentFailed));
      if (discarded) notify(syncMessages.discarded, 'info');
    },
    [db, notify, sync],
  );

  const exportEmergencySnapshot = useCallback(async () => {
    const { activeCompany, effectiveUser } = latest.current.session;
    const snapshot = await buildEmergencySnapshot(
      db,
      {
        companyId: activeCompany?.id ?? null,
        companyName: activeCompany?.name ?? '',
        userId: effectiveUser?.id ?? null,
        userName: effectiveUser?.fullName ?? '',
      },
      services.now(),
    );
    const ok = await deliverSnapshot(services.snapshotDelivery, snapshot.text, snapshot.filename);
    notify(syncMessages.snapshotSaved, 'success');
    return { ok, filename: snapshot.filename, count: snapshot.count };
  }, [db, notify, services]);

  const markNotificationRead = useCallback(
    (id: string) => sync.markNotificationRead(id, latest.current.isOnline),
    [sync],
  );
  const markAllNotificationsRead = useCallback(async () => {
    const company = latest.current.session.activeCompany;
    if (company) await sync.markAllNotificationsRead(company.id, latest.current.isOnline);
  }, [sync]);

  // Offline, whatever the last push answered, everything new stays on the device.
  const shownSyncState: SyncState = isOnline ? syncState : 'offline_saved';
  const unreachableShown = isOnline && serverUnreachable;
  const members = useMemo(
    () => ({
      isOnline,
      serverUnreachable: unreachableShown,
      lastReachedAt,
      simulatedOffline,
      syncState: shownSyncState,
      lastSyncedAt,
      pendingOutboxCount,
      failedOutboxCount,
      quickPush,
      triggerSyncNow,
      toggleSimulatedOffline,
      requestSafeLogout,
      logout: requestSafeLogout,
      discardDeadLetterMutation,
      exportEmergencySnapshot,
      markNotificationRead,
      markAllNotificationsRead,
    }),
    [
      isOnline,
      unreachableShown,
      lastReachedAt,
      simulatedOffline,
      shownSyncState,
      lastSyncedAt,
      pendingOutboxCount,
      failedOutboxCount,
      quickPush,
      triggerSyncNow,
      toggleSimulatedOffline,
      requestSafeLogout,
      discardDeadLetterMutation,
      exportEmergencySnapshot,
      markNotificationRead,
      markAllNotificationsRead,
    ],
  );
  return { members, setLastSyncedAt };
}

export type SyncMembers = ReturnType<typeof useSyncOrchestration>['members'];
