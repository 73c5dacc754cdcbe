// The outbox's operation kinds as the algorithms group them, and which local table holds the
// record whose sync state follows an entry.
import type { ZelvoraDatabase } from '../store';

export const COALESCING_KINDS: ReadonlySet<string> = new Set([
  'update_customer_gps',
  'company_exchange_rate',
  'company_header',
  'driver_permissions',
  'resolve_damaged_quarantine',
]);

/** Coalescing kinds whose payloads combine field by field instead of replacing each other. */
export const MERGING_KINDS: ReadonlySet<string> = new Set(['driver_permissions', 'company_header']);

/** Kinds whose local record exists only because of the entry. */
export const RECORD_CREATING_KINDS: ReadonlySet<string> = new Set([
  'invoice',
  'voucher',
  'driver_voucher',
  'expense',
  'shop_request',
  'submit_settlement',
  'settlement',
]);

/** Sales and collections: a rate change must reach the server before those made after it. */
export const RATE_SENSITIVE_KINDS: ReadonlySet<string> = new Set(['invoice', 'voucher', 'driver_voucher']);

export type SyncedTableName =
  'invoices' | 'vouchers' | 'expenses' | 'shopRequests' | 'damagedQuarantine' | 'settlements';

const RECORD_TABLES: Readonly<Record<string, SyncedTableName>> = {
  invoice: 'invoices',
  voucher: 'vouchers',
  driver_voucher: 'vouchers',
  expense: 'expenses',
  shop_request: 'shopRequests',
  resolve_damaged_quarantine: 'damagedQuarantine',
  settlement: 'settlements',
  submit_settlement: 'settlements',
  approve_settlement: 'settlements',
  dispute_settlement: 'settlements',
};

export function recordTableOf(kind: string): SyncedTableName | undefined {
  return RECORD_TABLES[kind];
}

export function syncedTables(db: ZelvoraDatabase) {
  return [db.invoices, db.vouchers, db.expenses, db.shopRequests, db.damagedQuarantine, db.settlements];
}
