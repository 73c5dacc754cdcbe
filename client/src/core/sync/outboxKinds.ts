// The outbox's operation kinds as the algorithms group them, and which local table holds the
// record whose sync state follows an entry.
import type { ZelvoraDatabase } from '../store';

/** Every kind the server applies (its table of handlers holds exactly these). */
export const OUTBOX_KINDS = [
  'invoice',
  'driver_voucher',
  'voucher',
  'expense',
  'visit',
  'customer',
  'update_customer_gps',
  'shop_request',
  'review_shop_request',
  'weekly_route_day',
  'product_group',
  'product',
  'adjust_product_stock',
  'company_exchange_rate',
  'company_header',
  'driver_permissions',
  'submit_settlement',
  'settlement',
  'approve_settlement',
  'dispute_settlement',
  'resolve_damaged_quarantine',
] as const;

/** A kind a new entry may have. Stored entries stay plain text: older versions may have left others. */
export type OutboxKind = (typeof OUTBOX_KINDS)[number];

const KNOWN_KINDS: ReadonlySet<string> = new Set(OUTBOX_KINDS);

export function isOutboxKind(kind: string): kind is OutboxKind {
  return KNOWN_KINDS.has(kind);
}

// The groups below are checked against the kinds as they are written; they are read with any text.
export const COALESCING_KINDS: ReadonlySet<string> = new Set<OutboxKind>([
  'update_customer_gps',
  'company_exchange_rate',
  'company_header',
  'driver_permissions',
  'resolve_damaged_quarantine',
]);

/** Coalescing kinds whose payloads combine field by field instead of replacing each other. */
export const MERGING_KINDS: ReadonlySet<string> = new Set<OutboxKind>([
  'driver_permissions',
  'company_header',
]);

/** Kinds whose local record exists only because of the entry. */
export const RECORD_CREATING_KINDS: ReadonlySet<string> = new Set<OutboxKind>([
  'invoice',
  'voucher',
  'driver_voucher',
  'expense',
  'shop_request',
  'submit_settlement',
  'settlement',
]);

/** Sales and collections: a rate change must reach the server before those made after it. */
export const RATE_SENSITIVE_KINDS: ReadonlySet<string> = new Set<OutboxKind>([
  'invoice',
  'voucher',
  'driver_voucher',
]);

export type SyncedTableName =
  'invoices' | 'vouchers' | 'expenses' | 'shopRequests' | 'damagedQuarantine' | 'settlements';

const RECORD_TABLES: Readonly<Partial<Record<OutboxKind, SyncedTableName>>> = {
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
  return isOutboxKind(kind) ? RECORD_TABLES[kind] : undefined;
}

export function syncedTables(db: ZelvoraDatabase) {
  return [db.invoices, db.vouchers, db.expenses, db.shopRequests, db.damagedQuarantine, db.settlements];
}
