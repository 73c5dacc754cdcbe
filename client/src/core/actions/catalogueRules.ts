// What the manager's catalogue writes have in common: only a manager of the active company may
// keep the catalogue, and every write is stamped with the time it was made.
import type { Company, User } from '../store';
import { NO_ACTIVE_SESSION, type WriteContext } from './writeContext';

/** A catalogue write by someone who is not a manager. */
export const MANAGER_ONLY = 'MANAGER_ONLY';

export function catalogueWriter(context: WriteContext): { user: User; company: Company } {
  const { user, company } = context;
  if (!user || !company) throw new Error(NO_ACTIVE_SESSION);
  if (user.role !== 'manager') throw new Error(MANAGER_ONLY);
  return { user, company };
}
