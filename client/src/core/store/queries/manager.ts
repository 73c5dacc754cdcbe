// The manager's reads: every table of the active company, one query per table so that a change
// to one table reads that table again and leaves the others' answers as they are.
import type { ZelvoraDatabase } from '../database';
import type {
  AppNotification,
  DamagedItem,
  Expense,
  Invoice,
  MetaEntry,
  RouteVisit,
  Settlement,
  ShopRequest,
  User,
  Voucher,
} from '../records';

export function companyUsers(db: ZelvoraDatabase, companyId: string): Promise<User[]> {
  return db.users.where('companyId').equals(companyId).toArray();
}

export function companyInvoices(db: ZelvoraDatabase, companyId: string): Promise<Invoice[]> {
  return db.invoices.where('companyId').equals(companyId).toArray();
}

export function companyVouchers(db: ZelvoraDatabase, companyId: string): Promise<Voucher[]> {
  return db.vouchers.where('companyId').equals(companyId).toArray();
}

export function companyExpenses(db: ZelvoraDatabase, companyId: string): Promise<Expense[]> {
  return db.expenses.where('companyId').equals(companyId).toArray();
}

export function companySettlements(db: ZelvoraDatabase, companyId: string): Promise<Settlement[]> {
  return db.settlements.where('companyId').equals(companyId).toArray();
}

export function companyShopRequests(db: ZelvoraDatabase, companyId: string): Promise<ShopRequest[]> {
  return db.shopRequests.where('companyId').equals(companyId).toArray();
}

export function companyNotifications(db: ZelvoraDatabase, companyId: string): Promise<AppNotification[]> {
  return db.notifications.where('companyId').equals(companyId).toArray();
}

export function companyDamagedItems(db: ZelvoraDatabase, companyId: string): Promise<DamagedItem[]> {
  return db.damagedQuarantine.where('companyId').equals(companyId).toArray();
}

export function companyRouteVisits(db: ZelvoraDatabase, companyId: string): Promise<RouteVisit[]> {
  return db.routeVisits.where('companyId').equals(companyId).toArray();
}

/** A device-only note of the meta table, such as a product's indicative cost. */
export async function metaEntry(db: ZelvoraDatabase, key: string): Promise<MetaEntry | null> {
  return key === '' ? null : ((await db.meta.get(key)) ?? null);
}
