// What one pull stores, decided without the database. Each merge takes the local rows the
// decision needs (read by the caller inside the pull's transaction), the rows the server sent and
// the pending sets, and answers a plan the caller writes as it is. Unsent local changes win over
// the server; only rows that differ in the compared fields are stored again.
import type {
  AppNotification,
  Company,
  Customer,
  DamagedItem,
  Expense,
  Invoice,
  MetaEntry,
  Product,
  ProductGroup,
  RoutePlanStop,
  RouteVisit,
  Settlement,
  ShopRequest,
  User,
  Voucher,
} from '../store';
import { metaKeys } from '../store/metaKeys';
import { FIRST_INVOICE_NUMBER } from '../rules/invoice/numbering';
import type { Row } from './backendPort';
import { differs, latestInstant } from './compareFields';
import { overlayPendingCompanyFields, type PendingSets } from './pendingSets';
import { CURSORED_TABLES, type CursoredTable } from './pullTables';
import type { TablePages } from './readTablePages';

declare const side: unique symbol;
type Sided<T, S extends string> = T & { readonly [side]: S };
/** A row as the server sent it, already read into a record. */
export type Remote<T> = Sided<T, 'remote'>;
/** A row as this device holds it before the pull writes. */
export type Local<T> = Sided<T, 'local'>;
/** A row to store: the server's, with the fields unsent local changes still own. */
export type Merged<T> = Sided<T, 'merged'>;

export const asRemote = <T>(row: T): Remote<T> => row as Remote<T>;
export const asLocal = <T>(row: T): Local<T> => row as Local<T>;
const asMerged = <T>(row: T): Merged<T> => row as Merged<T>;

/** The device's rows with the ids of the pulled rows, by id. */
export type LocalById<T> = ReadonlyMap<string, Local<T>>;

export interface MergePlan<T> {
  /** Deleted before `put` is stored, so an id in both ends up stored. */
  delete: readonly string[];
  put: readonly Merged<T>[];
  /** Written after the rows. */
  meta: readonly MetaEntry[];
  changes: number;
}

interface Keyed {
  id: string;
}

export const COMPANY_FIELDS = [
  'updatedAt',
  'allowManagerCreateDrivers',
  'activeExchangeRate',
  'sypTreasury',
  'usdTreasuryCents',
  'name',
  'phone',
  'address',
  'logoUrl',
  'invoiceFooterNote',
] as const satisfies readonly (keyof Company)[];
export const USER_FIELDS = [
  'updatedAt',
  'isActive',
  'canOverridePrice',
  'maxOverridePercent',
  'canAddCustomers',
  'canUpdateShopGps',
  'canCollectDebtOnly',
  'vehicleName',
  'lastLat',
  'lastLng',
  'isOnline',
  'lastGpsAt',
  'lastSeenAt',
  'offlineSince',
  'fullName',
] as const satisfies readonly (keyof User)[];
export const PRODUCT_GROUP_FIELDS = [
  'updatedAt',
  'name',
  'sortOrder',
] as const satisfies readonly (keyof ProductGroup)[];
export const PRODUCT_FIELDS = [
  'updatedAt',
  'groupId',
  'name',
  'sku',
  'saleMode',
  'piecesPerCarton',
  'baseCurrency',
  'cartonPriceMinor',
  'piecePriceMode',
  'customPiecePriceMinor',
  'pricePerKgMinor',
  'packageWeightMilli',
  'warehouseBasePieces',
  'warehouseWeightMilli',
  'isActive',
] as const satisfies readonly (keyof Product)[];
export const CUSTOMER_FIELDS = [
  'updatedAt',
  'name',
  'ownerName',
  'area',
  'phone',
  'currency',
  'balanceMinor',
  'creditLimitMinor',
  'lat',
  'lng',
  'assignedDriverId',
  'sortOrder',
  'lastVisitAt',
  'notes',
  'isActive',
  'visitDays',
] as const satisfies readonly (keyof Customer)[];
export const ROUTE_STOP_FIELDS = [
  'driverId',
  'weekday',
  'customerId',
  'position',
] as const satisfies readonly (keyof RoutePlanStop)[];
export const VISIT_FIELDS = [
  'updatedAt',
  'outcome',
  'invoiceId',
  'note',
  'completedAt',
  'driverId',
] as const satisfies readonly (keyof RouteVisit)[];
export const INVOICE_FIELDS = [
  'updatedAt',
  'invoiceNumber',
  'status',
  'paidMinor',
  'netTotalMinor',
  'newBalanceDueMinor',
  'voidedAt',
  'amendedAt',
  'notes',
  'syncState',
] as const satisfies readonly (keyof Invoice)[];
export const VOUCHER_FIELDS = [
  'updatedAt',
  'amountMinor',
  'notes',
  'voucherNumber',
  'status',
  'syncState',
] as const satisfies readonly (keyof Voucher)[];
export const EXPENSE_FIELDS = [
  'updatedAt',
  'amountMinor',
  'description',
  'category',
  'status',
  'syncState',
] as const satisfies readonly (keyof Expense)[];
export const SETTLEMENT_FIELDS = [
  'updatedAt',
  'status',
  'approvedAt',
  'approvedBy',
  'notes',
  'handedSyp',
  'handedUsdCents',
  'syncState',
] as const satisfies readonly (keyof Settlement)[];
export const SHOP_REQUEST_FIELDS = [
  'updatedAt',
  'status',
  'approvedCustomerId',
  'name',
  'area',
  'phone',
  'lat',
  'lng',
  'syncState',
] as const satisfies readonly (keyof ShopRequest)[];
export const DAMAGED_FIELDS = [
  'status',
  'basePieces',
  'valueMinor',
  'resolvedAt',
  'resolvedBy',
  'resolutionNotes',
] as const satisfies readonly (keyof DamagedItem)[];
export const NOTIFICATION_FIELDS = [
  'isRead',
  'title',
  'body',
] as const satisfies readonly (keyof AppNotification)[];

const NO_META: readonly MetaEntry[] = [];

function storeOnly<T>(put: readonly Merged<T>[], meta: readonly MetaEntry[] = NO_META): MergePlan<T> {
  return { delete: [], put, meta, changes: put.length };
}

/** The rows that are new or differ from the device's row in the given fields. */
function changedRows<T extends Keyed>(
  rows: readonly Merged<T>[],
  locals: LocalById<T>,
  fields: readonly (keyof T)[],
  extraDiffers: (local: T, merged: T) => boolean = () => false,
): Merged<T>[] {
  return rows.filter((row) => {
    const local = locals.get(row.id);
    return local === undefined || differs<T>(local, row, fields) || extraDiffers(local, row);
  });
}

/** The server's rows without empty ids and without those the device still has to send. */
function withoutIds<T extends Keyed>(
  rows: readonly Remote<T>[],
  excluded: (id: string) => boolean,
): Remote<T>[] {
  return rows.filter((row) => row.id !== '' && !excluded(row.id));
}

/**
 * Replaces a whole scope (the company's stops, damaged items, notifications) when the device's
 * rows and the server's differ in number, ids or compared fields; one change for the lot.
 */
function replaceScope<T extends Keyed>(
  remote: readonly Remote<T>[],
  local: readonly Local<T>[],
  fields: readonly (keyof T)[],
): MergePlan<T> {
  const byId = new Map(remote.map((row) => [row.id, row]));
  const same =
    remote.length === local.length &&
    local.every((row) => {
      const match = byId.get(row.id);
      return match !== undefined && !differs<T>(row, match, fields);
    });
  if (same) return storeOnly<T>([]);
  return { delete: local.map((row) => row.id), put: remote.map(asMerged<T>), meta: NO_META, changes: 1 };
}

export function mergeCompany(
  remote: Remote<Company>,
  local: Local<Company> | undefined,
  pending: PendingSets,
): MergePlan<Company> {
  const company = asMerged(overlayPendingCompanyFields(remote, local, pending));
  return storeOnly(!local || differs<Company>(local, company, COMPANY_FIELDS) ? [company] : []);
}

/** Users with a pending permission change keep their local row. */
export function mergeUsers(
  remote: readonly Remote<User>[],
  locals: LocalById<User>,
  pending: PendingSets,
): MergePlan<User> {
  const users = withoutIds(remote, (id) => pending.permissions.has(id)).map(asMerged<User>);
  return storeOnly(changedRows(users, locals, USER_FIELDS));
}

export function mergeProductGroups(
  remote: readonly Remote<ProductGroup>[],
  locals: LocalById<ProductGroup>,
  pending: PendingSets,
): MergePlan<ProductGroup> {
  const groups = withoutIds(remote, (id) => pending.ids.has(id)).map(asMerged<ProductGroup>);
  return storeOnly(changedRows(groups, locals, PRODUCT_GROUP_FIELDS));
}

/** A product with pending stock keeps the device's stock figures and takes the rest. */
export function mergeProducts(
  remote: readonly Remote<Product>[],
  locals: LocalById<Product>,
  pending: PendingSets,
): MergePlan<Product> {
  const products = withoutIds(remote, (id) => pending.productEntries.has(id)).map((product) => {
    const local = locals.get(product.id);
    if (!local || !pending.stock.has(product.id)) return asMerged<Product>(product);
    return asMerged<Product>({
      ...product,
      warehouseBasePieces: local.warehouseBasePieces,
      warehouseWeightMilli: local.warehouseWeightMilli,
    });
  });
  return storeOnly(changedRows(products, locals, PRODUCT_FIELDS));
}

/**
 * A customer with a pending balance keeps the device's balance and last visit (the server's
 * visit when the device has none); one with a pending position keeps its position and area.
 */
export function mergeCustomers(
  remote: readonly Remote<Customer>[],
  locals: LocalById<Customer>,
  pending: PendingSets,
): MergePlan<Customer> {
  const customers = withoutIds(remote, (id) => pending.customerEntries.has(id)).map((customer) => {
    const local = locals.get(customer.id);
    if (!local) return asMerged<Customer>(customer);
    const result: Customer = { ...customer };
    if (pending.balances.has(customer.id)) {
      result.balanceMinor = local.balanceMinor;
      const lastVisitAt = local.lastVisitAt || customer.lastVisitAt;
      if (lastVisitAt !== undefined) result.lastVisitAt = lastVisitAt;
    }
    if (pending.positions.has(customer.id)) {
      result.lat = local.lat;
      result.lng = local.lng;
      result.area = local.area;
    }
    return asMerged(result);
  });
  return storeOnly(changedRows(customers, locals, CUSTOMER_FIELDS));
}

const routeDayOf = (stop: RoutePlanStop) => `${stop.driverId}_${stop.weekday}`;

/**
 * The company's plan, from a complete read: replaced as a whole when it differs, leaving the
 * route days the device still has to send on both sides.
 */
export function mergeRoutePlan(
  remote: readonly Remote<RoutePlanStop>[],
  companyLocal: readonly Local<RoutePlanStop>[],
  pending: PendingSets,
): MergePlan<RoutePlanStop> {
  const outsidePending = (stop: RoutePlanStop) => !pending.routeDays.has(routeDayOf(stop));
  return replaceScope(
    remote.filter((stop) => stop.id !== '' && outsidePending(stop)),
    companyLocal.filter(outsidePending),
    ROUTE_STOP_FIELDS,
  );
}

const visitDate = (visit: RouteVisit) => visit.visitDate || visit.dateStr;
const visitDay = (visit: RouteVisit) =>
  `${visit.companyId}|${visit.driverId}|${visit.customerId}|${visitDate(visit)}`;

/**
 * Server visits for a stop and day the device has an unsent invoice or visit for are left out.
 * A server visit replaces the visit this device recorded under its own id for the same stop and
 * day.
 */
export function mergeVisits(
  remote: readonly Remote<RouteVisit>[],
  companyLocal: readonly Local<RouteVisit>[],
  locals: LocalById<RouteVisit>,
  pending: PendingSets,
): MergePlan<RouteVisit> {
  const visits = withoutIds(remote, () => false).filter(
    (visit) =>
      !pending.visitKeys.has(`${visit.driverId}_${visit.customerId}_${visit.dateStr}`) &&
      !pending.visitKeys.has(`_${visit.customerId}_${visit.dateStr}`),
  );
  const serverIds = new Set(visits.map((visit) => visit.id));
  const serverDays = new Set(visits.map(visitDay));
  const replaced = companyLocal
    .filter((visit) => !serverIds.has(visit.id) && serverDays.has(visitDay(visit)))
    .map((visit) => visit.id);
  const put = changedRows(visits.map(asMerged<RouteVisit>), locals, VISIT_FIELDS);
  return { delete: replaced, put, meta: NO_META, changes: replaced.length + put.length };
}

/**
 * Stores the changed invoices, and keeps the numbers this device hands out above every number
 * the server already used, counting every invoice read, pending or not.
 */
export function mergeInvoices(
  companyId: string,
  remote: readonly Remote<Invoice>[],
  locals: LocalById<Invoice>,
  storedCounter: string | undefined,
  pending: PendingSets,
): MergePlan<Invoice> {
  const put = changedRows(
    withoutIds(remote, (id) => pending.ids.has(id)).map(asMerged<Invoice>),
    locals,
    INVOICE_FIELDS,
    (local, merged) =>
      local.lines.length !== merged.lines.length || local.returns.length !== merged.returns.length,
  );
  const largest = remote.reduce(
    (max, invoice) => Math.max(max, invoice.invoiceNumber),
    FIRST_INVOICE_NUMBER - 1,
  );
  const value = storedCounter === undefined ? Number.NaN : Number(storedCounter);
  const current = Number.isFinite(value) ? value : FIRST_INVOICE_NUMBER;
  const meta =
    largest + 1 > current
      ? [{ key: metaKeys.nextInvoiceNumber(companyId), value: String(largest + 1) }]
      : NO_META;
  return storeOnly(put, meta);
}

/** Vouchers, expenses, settlements and shop requests: the device's unsent documents stay. */
export function mergeDocuments<T extends Voucher | Expense | Settlement | ShopRequest>(
  remote: readonly Remote<T>[],
  locals: LocalById<T>,
  fields: readonly (keyof T)[],
  pending: PendingSets,
): MergePlan<T> {
  return storeOnly(
    changedRows(withoutIds(remote, (id) => pending.ids.has(id)).map(asMerged<T>), locals, fields),
  );
}

/**
 * The company's damaged items, replaced as a whole when they differ; the device's items with a
 * pending resolution or of a pending invoice stay, and the server's pending ones are left out.
 */
export function mergeDamaged(
  remote: readonly Remote<DamagedItem>[],
  companyLocal: readonly Local<DamagedItem>[],
  pending: PendingSets,
): MergePlan<DamagedItem> {
  return replaceScope(
    withoutIds(remote, (id) => pending.ids.has(id)),
    companyLocal.filter(
      (item) =>
        !pending.resolutions.has(item.id) &&
        !(item.invoiceId !== undefined && pending.invoices.has(item.invoiceId)),
    ),
    DAMAGED_FIELDS,
  );
}

/** The company's notifications are the server's newest list, replaced as a whole. */
export function mergeNotifications(
  remote: readonly Remote<AppNotification>[],
  companyLocal: readonly Local<AppNotification>[],
): MergePlan<AppNotification> {
  return replaceScope(remote, companyLocal, NOTIFICATION_FIELDS);
}

/** The tables the visibility answer prunes, in the order they are pruned. */
export const PRUNED_TABLES = ['customers', 'products', 'productGroups', 'users'] as const;
export type PrunedTable = (typeof PRUNED_TABLES)[number];

const VISIBLE_LISTS: Record<PrunedTable, string> = {
  customers: 'customer_ids',
  products: 'product_ids',
  productGroups: 'group_ids',
  users: 'user_ids',
};

export interface VisibilityPlan {
  delete: Record<PrunedTable, readonly string[]>;
  /** Written after the deletions. */
  meta: readonly MetaEntry[];
  changes: number;
}

function idList(visible: Row, name: string): Set<string> | undefined {
  const value = visible[name];
  return Array.isArray(value)
    ? new Set(value.filter((id): id is string => typeof id === 'string'))
    : undefined;
}

/**
 * Deletes the company's rows the user may no longer see, for each list the answer holds, except
 * rows an unsent change refers to. `localIds` are the company's ids as the earlier steps of the
 * same pull left them.
 */
export function planVisibility(
  companyId: string,
  visible: Row,
  localIds: Record<PrunedTable, readonly string[]>,
  pending: PendingSets,
  now: number,
): VisibilityPlan {
  const kept: Record<PrunedTable, (id: string) => boolean> = {
    customers: (id) => pending.ids.has(id) || pending.customerEntries.has(id) || pending.balances.has(id),
    products: (id) => pending.ids.has(id) || pending.productEntries.has(id) || pending.stock.has(id),
    productGroups: (id) => pending.ids.has(id),
    users: (id) => pending.permissions.has(id),
  };
  const gone = (table: PrunedTable): readonly string[] => {
    const list = idList(visible, VISIBLE_LISTS[table]);
    if (list === undefined) return [];
    return localIds[table].filter((id) => !list.has(id) && !kept[table](id));
  };
  const deleted = {
    customers: gone('customers'),
    products: gone('products'),
    productGroups: gone('productGroups'),
    users: gone('users'),
  };
  return {
    delete: deleted,
    meta: [{ key: metaKeys.lastPrunedAt(companyId), value: String(now) }],
    changes: PRUNED_TABLES.reduce((sum, table) => sum + deleted[table].length, 0),
  };
}

/**
 * Cursors move forward only, and only after a complete read: to the latest row time read, or,
 * for a first read that found nothing, to the company row's time (else now).
 */
export function planCursors(
  companyId: string,
  reads: Record<CursoredTable, TablePages>,
  cursors: Partial<Record<CursoredTable, string>>,
  companyRow: Row,
  now: number,
): MetaEntry[] {
  const moved: MetaEntry[] = [];
  for (const table of CURSORED_TABLES) {
    const read = reads[table];
    if (!read.complete) continue;
    const old = cursors[table];
    let next: number | undefined;
    if (read.rows.length > 0) {
      next = latestInstant([old, ...read.rows.flatMap((row) => [row.updated_at, row.created_at])]);
    } else if (old === undefined) {
      next = latestInstant([companyRow.updated_at, companyRow.created_at]) ?? now;
    }
    const oldTime = latestInstant([old]);
    if (next !== undefined && (oldTime === undefined || next > oldTime)) {
      moved.push({ key: metaKeys.lastPulledAt(companyId, table), value: new Date(next).toISOString() });
    }
  }
  return moved;
}
