// Reads the driver's documents and settlements for a business day from the local database.
import type { ZelvoraDatabase } from '../database';
import type { Settlement } from '../records';
import { selectDayDocuments, type DayDocuments } from '../../rules/dayFigures';

export interface DriverDayScope {
  companyId: string;
  driverId: string;
  date: string;
}

/**
 * Read by driver, then filtered: a record written before business dates existed carries only
 * its creation time, and still belongs to its day.
 */
export async function loadDayDocuments(
  db: ZelvoraDatabase,
  scope: DriverDayScope,
  windowStartMs = 0,
): Promise<DayDocuments> {
  const [invoices, vouchers, expenses] = await Promise.all([
    db.invoices.where('driverId').equals(scope.driverId).toArray(),
    db.vouchers.where('collectedByUserId').equals(scope.driverId).toArray(),
    db.expenses.where('driverId').equals(scope.driverId).toArray(),
  ]);
  return selectDayDocuments({ invoices, vouchers, expenses }, { ...scope, windowStartMs });
}

export async function loadDaySettlements(db: ZelvoraDatabase, scope: DriverDayScope): Promise<Settlement[]> {
  const rows = await db.settlements
    .where('[companyId+dateStr]')
    .equals([scope.companyId, scope.date])
    .toArray();
  return rows.filter((settlement) => settlement.driverId === scope.driverId);
}

/** The day's documents of one driver, for a screen that keeps them live. */
export function driverDayDocuments(
  db: ZelvoraDatabase,
  companyId: string,
  driverId: string,
  date: string,
): Promise<DayDocuments> {
  return loadDayDocuments(db, { companyId, driverId, date });
}

export function driverDaySettlements(
  db: ZelvoraDatabase,
  companyId: string,
  driverId: string,
  date: string,
): Promise<Settlement[]> {
  return loadDaySettlements(db, { companyId, driverId, date });
}
