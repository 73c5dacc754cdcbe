import type { ZelvoraDatabase } from './database';
import { isCompanyScopedMetaKey } from './metaKeys';

export interface ClearLocalDataOptions {
  /** Also discard changes not yet accepted by the backend. */
  includeOutbox?: boolean;
  /** Also clear the administration portal's tables. */
  includeAdmin?: boolean;
}

/**
 * Removes the company's data from the device in one transaction. Map packs, saved accounts and
 * meta keys that are not company-scoped are never touched.
 */
export async function clearLocalCompanyData(
  db: ZelvoraDatabase,
  { includeOutbox = false, includeAdmin = false }: ClearLocalDataOptions = {},
): Promise<void> {
  const companyTables = [
    db.companies,
    db.users,
    db.productGroups,
    db.products,
    db.customers,
    db.routePlanStops,
    db.shopRequests,
    db.invoices,
    db.vouchers,
    db.expenses,
    db.damagedQuarantine,
    db.routeVisits,
    db.settlements,
    db.notifications,
    db.posDrafts,
    db.gpsBuffer,
  ];
  const extraTables = [
    ...(includeOutbox ? [db.outbox] : []),
    ...(includeAdmin ? [db.auditLogs, db.geminiKeys, db.aiChatMessages] : []),
  ];
  const tables = [...companyTables, ...extraTables];
  await db.transaction('rw', [...tables, db.meta], async () => {
    await Promise.all(tables.map((table) => table.clear()));
    const metaKeys = await db.meta.toCollection().primaryKeys();
    await db.meta.bulkDelete(metaKeys.filter(isCompanyScopedMetaKey));
  });
}
