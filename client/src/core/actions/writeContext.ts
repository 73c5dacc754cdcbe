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
export const NO_SESSION = 'NO_SESSION';
/** The thrown text of a write refused in an administrator's read-only preview. */
export const READ_ONLY = 'READ_ONLY';
/** @deprecated the same code under its old name; use NO_SESSION. */
export const NO_ACTIVE_SESSION = NO_SESSION;
/** @deprecated the same code under its old name; use READ_ONLY. */
export const READ_ONLY_IMPERSONATION = READ_ONLY;
/** An amount that is not a finite number, or not above zero where it must be. */
export const INVALID_AMOUNT = 'INVALID_AMOUNT';

/** One write: the context of this moment and the input, to one transaction with its outbox
 * entry. A refusal throws an upper-case code; the screens turn codes into sentences. */
export type WriteAction<I, R> = (context: WriteContext, input: I) => Promise<R>;
