// What a write action of the workspaces needs: the database, the clock, who writes for which
// company, and whether the device is online. The context builds it for each call.
import type { Company, User, ZelvoraDatabase } from '../store';

export interface WriteContext {
  db: ZelvoraDatabase;
  now: () => number;
  /** The effective user: the support view's target while one is open. */
  user: User | null;
  company: Company | null;
  isOnline: boolean;
}

/** The thrown text of an action refused without a signed-in user or company. */
export const NO_ACTIVE_SESSION = 'NO_ACTIVE_SESSION';
export const READ_ONLY_IMPERSONATION = 'READ_ONLY_IMPERSONATION';
