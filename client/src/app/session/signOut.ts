// The local sign-out behind every sign-out: the backend session ends, and the company's data
// leaves the device unless unsent changes still need it.
import { clearLocalCompanyData } from '../../core/store';
import { removeKey } from '../browserStorage';
import type { AppServices } from './services';
import { DRIVING_MODE_KEY, SESSION_USER_KEY, SUPPORT_VIEW_KEY } from './storageKeys';

const SIGN_OUT_PUSH_WAIT_MS = 2_000;

export const FORCED_SIGN_OUT_MESSAGE = 'تم تسجيل الخروج وتنظيف الجلسة المحلية';

async function outboxIsEmpty(services: AppServices): Promise<boolean> {
  try {
    return (await services.db.outbox.count()) === 0;
  } catch {
    // Unknown means not empty: nothing unsent may be wiped by accident.
    return false;
  }
}

/** Ends the backend session; answers once nothing of it is left on the device. */
async function endBackendSession(services: AppServices): Promise<void> {
  const failed = await services.auth.signOut().then(
    ({ error }) => Boolean(error),
    () => true,
  );
  // Unreachable, the backend client keeps its tokens; they must not outlive the sign-out.
  if (failed) removeKey(services.local, services.authStorageKey);
}

/** Purging also discards the unsent changes. */
export async function signOutDevice(services: AppServices, purge: boolean): Promise<void> {
  // Closed first: a late notice must not pull into a database about to be wiped.
  services.sync.unsubscribeCompanyChanges();
  await services.sync.waitForRunningPush(SIGN_OUT_PUSH_WAIT_MS);
  await endBackendSession(services);
  if (purge) await clearLocalCompanyData(services.db, { includeOutbox: true });
  else if (await outboxIsEmpty(services)) await clearLocalCompanyData(services.db);
  removeKey(services.local, SESSION_USER_KEY);
  removeKey(services.session, SUPPORT_VIEW_KEY);
  removeKey(services.session, DRIVING_MODE_KEY);
}
