// Signing in with another account or company on a device that holds unsent changes would mix
// or lose them, so it is refused until the outbox is empty.
import type { ZelvoraDatabase } from '../../core/store';
import { readKey, type KeyValueStore } from '../browserStorage';
import { LAST_COMPANY_KEY, LAST_USER_KEY, SESSION_USER_KEY } from './storageKeys';

export function accountSwitchRefusal(pending: number): string {
  return `توجد ${pending} حركة غير مزامنة للحساب السابق على هذا الجهاز. يرجى الدخول بالحساب السابق ومزامنتها أو حفظ نسخة طوارئ قبل تبديل الحساب.`;
}

/** The last sign-in, else the stored session, else the most recently used saved account. */
export async function previousUserId(
  db: ZelvoraDatabase,
  local: KeyValueStore | undefined,
): Promise<string | null> {
  const stored = readKey(local, LAST_USER_KEY) || readKey(local, SESSION_USER_KEY);
  if (stored) return stored;
  const latest = await db.savedAccounts.orderBy('lastUsedAt').last();
  return latest?.userId ?? null;
}

export async function isAccountSwitch(
  db: ZelvoraDatabase,
  local: KeyValueStore | undefined,
  userId: string,
  companyId: string,
): Promise<boolean> {
  const lastCompany = readKey(local, LAST_COMPANY_KEY);
  const otherCompanyStored = (await db.companies.filter((company) => company.id !== companyId).count()) > 0;
  const previous = await previousUserId(db, local);
  return (
    Boolean(lastCompany && lastCompany !== companyId) ||
    otherCompanyStored ||
    (previous !== null && previous !== userId)
  );
}
