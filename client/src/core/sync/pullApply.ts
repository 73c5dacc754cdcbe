// Applying one pull's reads to the local database, inside the pull's transaction. Each step keeps
// what the outbox still has to send and writes only rows that changed.
import {
  customerFromRow,
  damagedItemFromRow,
  expenseFromRow,
  invoiceFromRow,
  metaKeys,
  notificationFromRow,
  productFromRow,
  productGroupFromRow,
  routePlanStopFromRow,
  routeVisitFromRow,
  settlementFromRow,
  shopRequestFromRow,
  userFromRow,
  voucherFromRow,
  type Company,
  type Customer,
  type Invoice,
  type Product,
  type RoutePlanStop,
  type RouteVisit,
  type User,
  type ZelvoraDatabase,
} from '../store';
import type { Row } from './backendPort';
import { differs, latestInstant } from './compareFields';
import { buildPendingSets, overlayPendingCompanyFields, type PendingSets } from './pendingSets';
import { CURSORED_TABLES, type CursoredTable } from './pullTables';
import type { TablePages } from './readTablePages';

export interface PulledData {
  companyId: string;
  companyRow: Row;
  company: Company;
  /** null: that single read failed and its table stays as it is. */
  users: Row[] | null;
  tables: Record<CursoredTable, TablePages>;
  /** Cursors the reads started from; undefined where a table was read whole. */
  cursors: Partial<Record<CursoredTable, string>>;
  routePlan: TablePages;
  damaged: Row[] | null;
  notifications: Row[] | null;
  visible: Row | null;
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
const USER_FIELDS = [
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
const PRODUCT_FIELDS = [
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
const CUSTOMER_FIELDS = [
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
const VISIT_FIELDS = [
  'updatedAt',
  'outcome',
  'invoiceId',
  'note',
  'completedAt',
  'driverId',
] as const satisfies readonly (keyof RouteVisit)[];
const INVOICE_FIELDS = [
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

interface Keyed {
  id: string;
}

type Counter = { changes: number };

/** Stores the rows that are new or differ in the given fields; answers how many were written. */
async function storeChanged<T extends Keyed>(
  db: ZelvoraDatabase,
  tableName: string,
  rows: T[],
  fields: readonly (keyof T)[],
  extraDiffers: (local: T, server: T) => boolean = () => false,
): Promise<number> {
  const table = db.table<T, string>(tableName);
  const locals = await table.bulkGet(rows.map((row) => row.id));
  const changed = rows.filter((row, index) => {
    const local = locals[index];
    return local === undefined || differs(local, row, fields) || extraDiffers(local, row);
  });
  if (changed.length > 0) await table.bulkPut(changed);
  return changed.length;
}

function withoutIds<T extends Keyed>(rows: T[], excluded: (id: string) => boolean): T[] {
  return rows.filter((row) => row.id !== '' && !excluded(row.id));
}

async function applyCompany(db: ZelvoraDatabase, data: PulledData, pending: PendingSets, count: Counter) {
  const local = await db.companies.get(data.companyId);
  const company = overlayPendingCompanyFields(data.company, local, pending);
  if (!local || differs(local, company, COMPANY_FIELDS)) {
    await db.companies.put(company);
    count.changes += 1;
  }
}

async function applyUsers(db: ZelvoraDatabase, data: PulledData, pending: PendingSets, count: Counter) {
  if (data.users === null) return;
  const users = data.users
    .map((row) => userFromRow(row))
    .filter((user) => user.id !== '' && !pending.permissions.has(user.id));
  count.changes += await storeChanged(db, 'users', users, USER_FIELDS);
}

async function applyCatalogue(db: ZelvoraDatabase, data: PulledData, pending: PendingSets, count: Counter) {
  const groups = withoutIds(data.tables.product_groups.rows.map(productGroupFromRow), (id) =>
    pending.ids.has(id),
  );
  count.changes += await storeChanged(db, 'productGroups', groups, ['updatedAt', 'name', 'sortOrder']);

  const products = withoutIds(data.tables.products.rows.map(productFromRow), (id) =>
    pending.productEntries.has(id),
  );
  const locals = await db.products.bulkGet(products.map((product) => product.id));
  const kept = products.map((product, index) => {
    const local = locals[index];
    if (!local || !pending.stock.has(product.id)) return product;
    return {
      ...product,
      warehouseBasePieces: local.warehouseBasePieces,
      warehouseWeightMilli: local.warehouseWeightMilli,
    };
  });
  count.changes += await storeChanged(db, 'products', kept, PRODUCT_FIELDS);
}

async function applyCustomers(db: ZelvoraDatabase, data: PulledData, pending: PendingSets, count: Counter) {
  const customers = withoutIds(data.tables.customers.rows.map(customerFromRow), (id) =>
    pending.customerEntries.has(id),
  );
  const locals = await db.customers.bulkGet(customers.map((customer) => customer.id));
  const kept = customers.map((customer, index) => {
    const local = locals[index];
    if (!local) return customer;
    const result = { ...customer };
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
    return result;
  });
  count.changes += await storeChanged(db, 'customers', kept, CUSTOMER_FIELDS);
}

const routeDayOf = (stop: RoutePlanStop) => `${stop.driverId}_${stop.weekday}`;

async function applyRoutePlan(db: ZelvoraDatabase, data: PulledData, pending: PendingSets, count: Counter) {
  if (!data.routePlan.complete) return;
  const server = data.routePlan.rows
    .map(routePlanStopFromRow)
    .filter((stop) => stop.id !== '' && !pending.routeDays.has(routeDayOf(stop)));
  const local = (await db.routePlanStops.where('companyId').equals(data.companyId).toArray()).filter(
    (stop) => !pending.routeDays.has(routeDayOf(stop)),
  );
  const byId = new Map(server.map((stop) => [stop.id, stop]));
  const same =
    server.length === local.length &&
    local.every((stop) => {
      const match = byId.get(stop.id);
      return (
        match !== undefined &&
        match.driverId === stop.driverId &&
        match.weekday === stop.weekday &&
        match.customerId === stop.customerId &&
        match.position === stop.position
      );
    });
  if (same) return;
  await db.routePlanStops.bulkDelete(local.map((stop) => stop.id));
  await db.routePlanStops.bulkPut(server);
  count.changes += 1;
}

const visitDate = (visit: RouteVisit) => visit.visitDate || visit.dateStr;

async function applyVisits(db: ZelvoraDatabase, data: PulledData, pending: PendingSets, count: Counter) {
  const visits = withoutIds(data.tables.route_visits.rows.map(routeVisitFromRow), () => false).filter(
    (visit) =>
      !pending.visitKeys.has(`${visit.driverId}_${visit.customerId}_${visit.dateStr}`) &&
      !pending.visitKeys.has(`_${visit.customerId}_${visit.dateStr}`),
  );
  const serverIds = new Set(visits.map((visit) => visit.id));
  const serverDays = new Set(
    visits.map((visit) => `${visit.companyId}|${visit.driverId}|${visit.customerId}|${visitDate(visit)}`),
  );
  // The server's visit replaces the one this device recorded for the same stop and day.
  const replaced = (await db.routeVisits.where('companyId').equals(data.companyId).toArray()).filter(
    (visit) =>
      !serverIds.has(visit.id) &&
      serverDays.has(`${visit.companyId}|${visit.driverId}|${visit.customerId}|${visitDate(visit)}`),
  );
  if (replaced.length > 0) {
    await db.routeVisits.bulkDelete(replaced.map((visit) => visit.id));
    count.changes += replaced.length;
  }
  count.changes += await storeChanged(db, 'routeVisits', visits, VISIT_FIELDS);
}

async function applyInvoices(db: ZelvoraDatabase, data: PulledData, pending: PendingSets, count: Counter) {
  const read = data.tables.invoices.rows.map(invoiceFromRow);
  count.changes += await storeChanged(
    db,
    'invoices',
    withoutIds(read, (id) => pending.ids.has(id)),
    INVOICE_FIELDS,
    (local, server) =>
      local.lines.length !== server.lines.length || local.returns.length !== server.returns.length,
  );
  // Numbers the device hands out stay above every number the server already used.
  const largest = read.reduce((max, invoice) => Math.max(max, invoice.invoiceNumber), 1000);
  const key = metaKeys.nextInvoiceNumber(data.companyId);
  const stored = await db.meta.get(key);
  const value = stored ? Number(stored.value) : Number.NaN;
  const current = Number.isFinite(value) ? value : 1001;
  if (largest + 1 > current) await db.meta.put({ key, value: String(largest + 1) });
}

async function applyDocuments(db: ZelvoraDatabase, data: PulledData, pending: PendingSets, count: Counter) {
  const isPending = (id: string) => pending.ids.has(id);
  const { tables } = data;
  count.changes += await storeChanged(
    db,
    'vouchers',
    withoutIds(tables.payment_vouchers.rows.map(voucherFromRow), isPending),
    ['updatedAt', 'amountMinor', 'notes', 'voucherNumber', 'status', 'syncState'],
  );
  count.changes += await storeChanged(
    db,
    'expenses',
    withoutIds(tables.driver_expenses.rows.map(expenseFromRow), isPending),
    ['updatedAt', 'amountMinor', 'description', 'category', 'status', 'syncState'],
  );
  count.changes += await storeChanged(
    db,
    'settlements',
    withoutIds(tables.driver_settlements.rows.map(settlementFromRow), isPending),
    ['updatedAt', 'status', 'approvedAt', 'approvedBy', 'notes', 'handedSyp', 'handedUsdCents', 'syncState'],
  );
  count.changes += await storeChanged(
    db,
    'shopRequests',
    withoutIds(tables.shop_requests.rows.map(shopRequestFromRow), isPending),
    ['updatedAt', 'status', 'approvedCustomerId', 'name', 'area', 'phone', 'lat', 'lng', 'syncState'],
  );
}

async function applyDamaged(db: ZelvoraDatabase, data: PulledData, pending: PendingSets, count: Counter) {
  if (data.damaged === null) return;
  const server = withoutIds(data.damaged.map(damagedItemFromRow), (id) => pending.ids.has(id));
  const local = (await db.damagedQuarantine.where('companyId').equals(data.companyId).toArray()).filter(
    (item) =>
      !pending.resolutions.has(item.id) &&
      !(item.invoiceId !== undefined && pending.invoices.has(item.invoiceId)),
  );
  const byId = new Map(server.map((item) => [item.id, item]));
  const same =
    server.length === local.length &&
    local.every((item) => {
      const match = byId.get(item.id);
      return (
        match !== undefined &&
        !differs(item, match, [
          'status',
          'basePieces',
          'valueMinor',
          'resolvedAt',
          'resolvedBy',
          'resolutionNotes',
        ])
      );
    });
  if (same) return;
  await db.damagedQuarantine.bulkDelete(local.map((item) => item.id));
  await db.damagedQuarantine.bulkPut(server);
  count.changes += 1;
}

async function applyNotifications(db: ZelvoraDatabase, data: PulledData, count: Counter) {
  if (data.notifications === null) return;
  const server = data.notifications.map(notificationFromRow);
  const local = await db.notifications.where('companyId').equals(data.companyId).toArray();
  const byId = new Map(server.map((item) => [item.id, item]));
  const same =
    server.length === local.length &&
    local.every((item) => {
      const match = byId.get(item.id);
      return match !== undefined && !differs(item, match, ['isRead', 'title', 'body']);
    });
  if (same) return;
  await db.notifications.bulkDelete(local.map((item) => item.id));
  await db.notifications.bulkPut(server);
  count.changes += 1;
}

function idList(visible: Row, name: string): Set<string> | undefined {
  const value = visible[name];
  return Array.isArray(value)
    ? new Set(value.filter((id): id is string => typeof id === 'string'))
    : undefined;
}

async function applyVisibility(
  db: ZelvoraDatabase,
  data: PulledData,
  pending: PendingSets,
  count: Counter,
  now: () => number,
) {
  if (data.visible === null) return;
  const prune = async (
    tableName: string,
    visible: Set<string> | undefined,
    kept: (id: string) => boolean,
  ) => {
    if (visible === undefined) return;
    const table = db.table<Keyed, string>(tableName);
    const gone = (await table.where('companyId').equals(data.companyId).primaryKeys()).filter(
      (id) => !visible.has(id) && !kept(id),
    );
    if (gone.length === 0) return;
    await table.bulkDelete(gone);
    count.changes += gone.length;
  };
  const { visible } = data;
  await prune(
    'customers',
    idList(visible, 'customer_ids'),
    (id) => pending.ids.has(id) || pending.customerEntries.has(id) || pending.balances.has(id),
  );
  await prune(
    'products',
    idList(visible, 'product_ids'),
    (id) => pending.ids.has(id) || pending.productEntries.has(id) || pending.stock.has(id),
  );
  await prune('productGroups', idList(visible, 'group_ids'), (id) => pending.ids.has(id));
  await prune('users', idList(visible, 'user_ids'), (id) => pending.permissions.has(id));
  await db.meta.put({ key: metaKeys.lastPrunedAt(data.companyId), value: String(now()) });
}

async function moveCursors(db: ZelvoraDatabase, data: PulledData, now: () => number) {
  for (const table of CURSORED_TABLES) {
    const read = data.tables[table];
    if (!read.complete) continue;
    const key = metaKeys.lastPulledAt(data.companyId, table);
    const old = data.cursors[table];
    let next: number | undefined;
    if (read.rows.length > 0) {
      next = latestInstant([old, ...read.rows.flatMap((row) => [row.updated_at, row.created_at])]);
    } else if (old === undefined) {
      next = latestInstant([data.companyRow.updated_at, data.companyRow.created_at]) ?? now();
    }
    const oldTime = latestInstant([old]);
    if (next !== undefined && (oldTime === undefined || next > oldTime)) {
      await db.meta.put({ key, value: new Date(next).toISOString() });
    }
  }
}

export const PULL_TABLES = (db: ZelvoraDatabase) => [
  db.companies,
  db.outbox,
  db.users,
  db.productGroups,
  db.products,
  db.customers,
  db.routePlanStops,
  db.routeVisits,
  db.invoices,
  db.vouchers,
  db.expenses,
  db.settlements,
  db.shopRequests,
  db.damagedQuarantine,
  db.notifications,
  db.meta,
];

/** Writes one pull's reads; answers the number of local changes. */
export async function applyPull(db: ZelvoraDatabase, data: PulledData, now: () => number): Promise<number> {
  const count: Counter = { changes: 0 };
  await db.transaction('rw', PULL_TABLES(db), async () => {
    const pending = buildPendingSets(await db.outbox.where('companyId').equals(data.companyId).toArray());
    await applyCompany(db, data, pending, count);
    await applyUsers(db, data, pending, count);
    await applyCatalogue(db, data, pending, count);
    await applyCustomers(db, data, pending, count);
    await applyRoutePlan(db, data, pending, count);
    await applyVisits(db, data, pending, count);
    await applyInvoices(db, data, pending, count);
    await applyDocuments(db, data, pending, count);
    await applyDamaged(db, data, pending, count);
    await applyNotifications(db, data, count);
    await applyVisibility(db, data, pending, count, now);
    await moveCursors(db, data, now);
  });
  return count.changes;
}
