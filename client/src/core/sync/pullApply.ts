// Applying one pull's reads to the local database, inside the pull's transaction. Each step reads
// the device's rows its merge (pullMerge) needs and writes the plan it answers, one step after
// the other, so the pruning sees what the earlier steps stored.
import type { Table } from 'dexie';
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
  type ZelvoraDatabase,
} from '../store';
import type { Row } from './backendPort';
import { buildPendingSets } from './pendingSets';
import {
  asLocal,
  asRemote,
  EXPENSE_FIELDS,
  mergeCompany,
  mergeCustomers,
  mergeDamaged,
  mergeDocuments,
  mergeInvoices,
  mergeNotifications,
  mergeProductGroups,
  mergeProducts,
  mergeRoutePlan,
  mergeUsers,
  mergeVisits,
  planCursors,
  planVisibility,
  PRUNED_TABLES,
  SETTLEMENT_FIELDS,
  SHOP_REQUEST_FIELDS,
  VOUCHER_FIELDS,
  type Local,
  type LocalById,
  type MergePlan,
  type PrunedTable,
  type Remote,
} from './pullMerge';
import type { CursoredTable } from './pullTables';
import type { TablePages } from './readTablePages';

export { COMPANY_FIELDS } from './pullMerge';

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

interface Keyed {
  id: string;
}

const remoteRows = <T>(rows: readonly Row[], fromRow: (row: Row) => T): Remote<T>[] =>
  rows.map((row) => asRemote(fromRow(row)));

/** The device's rows with the ids of the given rows. */
async function localsById<T extends Keyed>(
  table: Table<T, string>,
  rows: readonly Keyed[],
): Promise<LocalById<T>> {
  const found = await table.bulkGet(rows.map((row) => row.id));
  const byId = new Map<string, Local<T>>();
  for (const row of found) if (row !== undefined) byId.set(row.id, asLocal(row));
  return byId;
}

async function companyRows<T>(table: Table<T, string>, companyId: string): Promise<Local<T>[]> {
  return (await table.where('companyId').equals(companyId).toArray()).map((row) => asLocal(row));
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
  let changes = 0;
  const { companyId, tables } = data;
  const write = async <T>(table: Table<T, string>, plan: MergePlan<T>) => {
    if (plan.delete.length > 0) await table.bulkDelete([...plan.delete]);
    if (plan.put.length > 0) await table.bulkPut(plan.put);
    for (const entry of plan.meta) await db.meta.put(entry);
    changes += plan.changes;
  };
  await db.transaction('rw', PULL_TABLES(db), async () => {
    const pending = buildPendingSets(await db.outbox.where('companyId').equals(companyId).toArray());

    const company = await db.companies.get(companyId);
    await write(db.companies, mergeCompany(asRemote(data.company), company && asLocal(company), pending));

    if (data.users !== null) {
      const users = remoteRows(data.users, userFromRow);
      await write(db.users, mergeUsers(users, await localsById(db.users, users), pending));
    }

    const groups = remoteRows(tables.product_groups.rows, productGroupFromRow);
    await write(
      db.productGroups,
      mergeProductGroups(groups, await localsById(db.productGroups, groups), pending),
    );
    const products = remoteRows(tables.products.rows, productFromRow);
    await write(db.products, mergeProducts(products, await localsById(db.products, products), pending));
    const customers = remoteRows(tables.customers.rows, customerFromRow);
    await write(db.customers, mergeCustomers(customers, await localsById(db.customers, customers), pending));

    if (data.routePlan.complete) {
      const stops = remoteRows(data.routePlan.rows, routePlanStopFromRow);
      await write(
        db.routePlanStops,
        mergeRoutePlan(stops, await companyRows(db.routePlanStops, companyId), pending),
      );
    }

    const visits = remoteRows(tables.route_visits.rows, routeVisitFromRow);
    const companyVisits = await companyRows(db.routeVisits, companyId);
    await write(
      db.routeVisits,
      mergeVisits(visits, companyVisits, await localsById(db.routeVisits, visits), pending),
    );

    const invoices = remoteRows(tables.invoices.rows, invoiceFromRow);
    const invoiceLocals = await localsById(db.invoices, invoices);
    const counter = (await db.meta.get(metaKeys.nextInvoiceNumber(companyId)))?.value;
    await write(db.invoices, mergeInvoices(companyId, invoices, invoiceLocals, counter, pending));

    const vouchers = remoteRows(tables.payment_vouchers.rows, voucherFromRow);
    await write(
      db.vouchers,
      mergeDocuments(vouchers, await localsById(db.vouchers, vouchers), VOUCHER_FIELDS, pending),
    );
    const expenses = remoteRows(tables.driver_expenses.rows, expenseFromRow);
    await write(
      db.expenses,
      mergeDocuments(expenses, await localsById(db.expenses, expenses), EXPENSE_FIELDS, pending),
    );
    const settlements = remoteRows(tables.driver_settlements.rows, settlementFromRow);
    await write(
      db.settlements,
      mergeDocuments(settlements, await localsById(db.settlements, settlements), SETTLEMENT_FIELDS, pending),
    );
    const requests = remoteRows(tables.shop_requests.rows, shopRequestFromRow);
    await write(
      db.shopRequests,
      mergeDocuments(requests, await localsById(db.shopRequests, requests), SHOP_REQUEST_FIELDS, pending),
    );

    if (data.damaged !== null) {
      const items = remoteRows(data.damaged, damagedItemFromRow);
      await write(
        db.damagedQuarantine,
        mergeDamaged(items, await companyRows(db.damagedQuarantine, companyId), pending),
      );
    }
    if (data.notifications !== null) {
      const notices = remoteRows(data.notifications, notificationFromRow);
      await write(
        db.notifications,
        mergeNotifications(notices, await companyRows(db.notifications, companyId)),
      );
    }

    if (data.visible !== null) {
      const localIds = {} as Record<PrunedTable, string[]>;
      for (const name of PRUNED_TABLES) {
        localIds[name] = await db
          .table<Keyed, string>(name)
          .where('companyId')
          .equals(companyId)
          .primaryKeys();
      }
      const plan = planVisibility(companyId, data.visible, localIds, pending, now());
      for (const name of PRUNED_TABLES) {
        const gone = plan.delete[name];
        if (gone.length > 0) await db.table<Keyed, string>(name).bulkDelete([...gone]);
      }
      for (const entry of plan.meta) await db.meta.put(entry);
      changes += plan.changes;
    }

    for (const entry of planCursors(companyId, tables, data.cursors, data.companyRow, now())) {
      await db.meta.put(entry);
    }
  });
  return changes;
}
