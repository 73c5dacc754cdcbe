// Restoring the session at start. It needs no network: a driver or manager whose record is on
// the device opens the workspace from local data, and the pull catches up in the background.
import { seedMapPacks, type User } from '../../core/store';
import { readKey, removeKey } from '../browserStorage';
import type { AppServices } from './services';
import { SESSION_USER_KEY } from './storageKeys';

export interface Restored {
  /** The user who is signed in, or null for the sign-in screen. */
  user: User | null;
  /** Work that goes on after the workspace has opened; answers whether the pull changed anything. */
  background: Promise<{ changed: boolean; signedOut: boolean }>;
}

const NOTHING = Promise.resolve({ changed: false, signedOut: false });

async function catchUp(services: AppServices, user: User): Promise<{ changed: boolean; signedOut: boolean }> {
  try {
    const token = await services.getAccessToken();
    if (!token || !user.companyId) return { changed: false, signedOut: false };
    const outcome = await services.sync.pullCompany(user.companyId, { incremental: true });
    return { changed: outcome.ok && outcome.changedCount > 0, signedOut: false };
  } catch {
    return { changed: false, signedOut: false };
  }
}

/** Administrators keep the device only while the backend still holds their session. */
async function checkAdministrator(services: AppServices): Promise<{ changed: boolean; signedOut: boolean }> {
  try {
    const { session } = (await services.auth.getSession()).data;
    if (session) return { changed: false, signedOut: false };
  } catch {
    // Unreadable counts as none.
  }
  removeKey(services.local, SESSION_USER_KEY);
  return { changed: false, signedOut: true };
}

export async function restoreSession(services: AppServices, isOnline: () => boolean): Promise<Restored> {
  void services.requestPersistentStorage().catch(() => undefined);
  const storedId = readKey(services.local, SESSION_USER_KEY);
  const [, user] = await Promise.all([
    seedMapPacks(services.db).catch((error: unknown) => {
      // The page still opens; screens that need the database report its failure themselves.
      console.error('Zelvora: local database unavailable', error);
    }),
    storedId ? services.db.users.get(storedId).catch(() => undefined) : Promise.resolve(undefined),
  ]);
  if (!user) {
    if (storedId) removeKey(services.local, SESSION_USER_KEY);
    return { user: null, background: NOTHING };
  }
  if (user.role === 'driver' || user.role === 'manager') {
    return { user, background: isOnline() ? catchUp(services, user) : NOTHING };
  }
  return { user, background: checkAdministrator(services) };
}
