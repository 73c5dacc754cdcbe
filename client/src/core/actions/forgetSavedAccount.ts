// Taking a saved sign-in off this device's list. It is the device's own record, so nothing is
// queued for the backend and no one needs to be signed in.
import type { ZelvoraDatabase } from '../store';

export function forgetSavedAccount(db: ZelvoraDatabase, userId: string): Promise<void> {
  return db.savedAccounts.delete(userId);
}
