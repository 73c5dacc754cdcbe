import { describe, expect, expectTypeOf, it } from 'vitest';
import {
  companyFromRow,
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
  type Expense,
  type Invoice,
  type Product,
  type RouteVisit,
  type Settlement,
  type ShopRequest,
  type Voucher,
} from '../store';
import type { Row } from './backendPort';
import type { PendingSets } from './pendingSets';
import {
  asLocal,
  asRemote,
  CUSTOMER_FIELDS,
  EXPENSE_FIELDS,
  INVOICE_FIELDS,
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
  PRODUCT_FIELDS,
  PRODUCT_GROUP_FIELDS,
  ROUTE_STOP_FIELDS,
  SETTLEMENT_FIELDS,
  SHOP_REQUEST_FIELDS,
  USER_FIELDS,
  VISIT_FIELDS,
  VOUCHER_FIELDS,
  type Local,
  type LocalById,
  type MergePlan,
  type Merged,
  type PrunedTable,
  type Remote,
} from './pullMerge';
import { CURSORED_TABLES, type CursoredTable } from './pullTables';
import type { TablePages } from './readTablePages';

const COMPANY = 'company-1';
const T0 = '2025-02-01T08:00:00.000Z';
const T1 = '2025-02-02T08:00:00.000Z';
const NOW = Date.parse('2025-03-01T09:00:00.000Z');

type SetName = Exclude<keyof PendingSets, 'treasury'>;
type PendingInput = Partial<Record<SetName, readonly string[]>> & { treasury?: boolean };

function pendingWith(input: PendingInput = {}): PendingSets {
  const set = (name: SetName) => new Set(input[name] ?? []);
  return {
    ids: set('ids'),
    customerEntries: set('customerEntries'),
    productEntries: set('productEntries'),
    invoices: set('invoices'),
    balances: set('balances'),
    positions: set('positions'),
    stock: set('stock'),
    permissions: set('permissions'),
    resolutions: set('resolutions'),
    routeDays: set('routeDays'),
    visitKeys: set('visitKeys'),
    kinds: set('kinds'),
    treasury: input.treasury ?? false,
  };
}
const NONE = pendingWith();

// Frozen, so a merge that changed its inputs would throw.
const freeze = <T>(row: T): T => Object.freeze(row);
const remote = <T>(rows: readonly T[]): Remote<T>[] => rows.map((row) => asRemote(freeze(row)));
const local = <T>(rows: readonly T[]): Local<T>[] => rows.map((row) => asLocal(freeze(row)));
const byId = <T extends { id: string }>(rows: readonly T[]): LocalById<T> =>
  new Map(local(rows).map((row) => [row.id, row]));
const ids = (rows: readonly { id: string }[]) => rows.map((row) => row.id).sort();
const shape = <T extends { id: string }>(plan: MergePlan<T>) => ({
  delete: [...plan.delete].sort(),
  put: ids(plan.put),
  changes: plan.changes,
});
const NOTHING = { delete: [], put: [], changes: 0 };

/** A value that differs from the given one in the way `differs` compares. */
function different(value: unknown): unknown {
  if (typeof value === 'number') return value + 1;
  if (typeof value === 'boolean') return !value;
  if (typeof value === 'string') return `${value}-x`;
  if (Array.isArray(value)) return [...(value as unknown[]), 'fri'];
  return 'x';
}

const row = (id: string, fields: Row = {}): Row => ({
  id,
  company_id: COMPANY,
  updated_at: T0,
  created_at: T0,
  ...fields,
});

interface StoredTable {
  name: string;
  fields: readonly string[];
  /** A field outside the compared ones, with a different value. */
  ignored: Row;
  /** The server's row, as a record. */
  sample: Row;
  /** Merges the server's row `id` over the device's row (patched), or over none. */
  merge: (id: string, pending: PendingSets, device?: Row | 'none') => MergePlan<{ id: string }>;
}

function storedTable<T extends { id: string }>(
  name: string,
  make: (id: string) => T,
  fields: readonly (keyof T & string)[],
  ignored: Partial<T>,
  merge: (remote: Remote<T>[], locals: LocalById<T>, pending: PendingSets) => MergePlan<T>,
): StoredTable {
  return {
    name,
    fields,
    ignored,
    sample: make('r1'),
    merge: (id, pending, device = {}) => {
      const locals = device === 'none' ? [] : [{ ...make(id), ...device }];
      return merge(remote([make(id)]), byId(locals), pending);
    },
  };
}

const STORED_TABLES: StoredTable[] = [
  storedTable(
    'users',
    (id) => userFromRow(row(id, { full_name: 'سامر', vehicle_name: 'سوزوكي', last_lat: 33.5 })),
    USER_FIELDS,
    { username: 'other' },
    mergeUsers,
  ),
  storedTable(
    'productGroups',
    (id) => productGroupFromRow(row(id, { name: 'مشروبات', sort_order: 2 })),
    PRODUCT_GROUP_FIELDS,
    { companyId: 'company-2' },
    mergeProductGroups,
  ),
  storedTable(
    'products',
    (id) =>
      productFromRow(
        row(id, { name: 'سكر', sku: 'S1', carton_price_minor: 100, custom_piece_price_minor: 5 }),
      ),
    PRODUCT_FIELDS,
    { companyId: 'company-2' },
    mergeProducts,
  ),
  storedTable(
    'customers',
    (id) =>
      customerFromRow(
        row(id, {
          name: 'بقالية الأمل',
          owner_name: 'أبو أحمد',
          balance_minor: 500,
          credit_limit_minor: 1000,
          visit_days: ['sat', 'tue'],
          last_visit_at: T0,
          notes: 'باب خلفي',
        }),
      ),
    CUSTOMER_FIELDS,
    { openingBalanceMinor: 70 },
    mergeCustomers,
  ),
  storedTable<RouteVisit>(
    'routeVisits',
    (id) =>
      routeVisitFromRow(
        row(id, { driver_id: 'd1', customer_id: 'c1', date_str: '2025-03-01', invoice_id: 'i1', note: 'ok' }),
      ),
    VISIT_FIELDS,
    { lat: 33.1 },
    (rows, locals, pending) => mergeVisits(rows, [...locals.values()], locals, pending),
  ),
  storedTable<Invoice>(
    'invoices',
    (id) => invoiceFromRow(row(id, { invoice_number: 1200, voided_at: T0, amended_at: T0, notes: 'n' })),
    INVOICE_FIELDS,
    { customerName: 'other' },
    (rows, locals, pending) => mergeInvoices(COMPANY, rows, locals, '9000', pending),
  ),
  storedTable<Voucher>(
    'vouchers',
    (id) => voucherFromRow(row(id, { amount_minor: 300, notes: 'n', voucher_number: 'V-1' })),
    VOUCHER_FIELDS,
    { customerName: 'other' },
    (rows, locals, pending) => mergeDocuments(rows, locals, VOUCHER_FIELDS, pending),
  ),
  storedTable<Expense>(
    'expenses',
    (id) => expenseFromRow(row(id, { amount_minor: 300, description: 'وقود' })),
    EXPENSE_FIELDS,
    { driverId: 'other' },
    (rows, locals, pending) => mergeDocuments(rows, locals, EXPENSE_FIELDS, pending),
  ),
  storedTable<Settlement>(
    'settlements',
    (id) =>
      settlementFromRow(
        row(id, { approved_at: T0, approved_by: 'm1', notes: 'n', handed_syp: 10, handed_usd_cents: 5 }),
      ),
    SETTLEMENT_FIELDS,
    { expectedSyp: 99 },
    (rows, locals, pending) => mergeDocuments(rows, locals, SETTLEMENT_FIELDS, pending),
  ),
  storedTable<ShopRequest>(
    'shopRequests',
    (id) => shopRequestFromRow(row(id, { name: 'محل', area: 'المزة', approved_customer_id: 'c9' })),
    SHOP_REQUEST_FIELDS,
    { driverName: 'other' },
    (rows, locals, pending) => mergeDocuments(rows, locals, SHOP_REQUEST_FIELDS, pending),
  ),
];

describe('rows merged one by one', () => {
  it.each(STORED_TABLES)('$name: stores a row the device does not have', (table) => {
    expect(shape(table.merge('r1', NONE, 'none'))).toEqual({ delete: [], put: ['r1'], changes: 1 });
  });

  it.each(STORED_TABLES)('$name: stores nothing when no field differs', (table) => {
    expect(shape(table.merge('r1', NONE))).toEqual(NOTHING);
  });

  it.each(STORED_TABLES)('$name: stores nothing when only a field it does not compare differs', (table) => {
    expect(shape(table.merge('r1', NONE, table.ignored))).toEqual(NOTHING);
  });

  const fieldCases = STORED_TABLES.flatMap((table) => table.fields.map((field) => ({ table, field })));
  it.each(fieldCases)('$table.name: stores the row when $field differs', ({ table, field }) => {
    // The device's row is the server's row with that one field changed.
    expect(shape(table.merge('r1', NONE, { [field]: different(table.sample[field]) }))).toEqual({
      delete: [],
      put: ['r1'],
      changes: 1,
    });
  });

  it.each(STORED_TABLES)('$name: leaves out a row with an empty id', (table) => {
    expect(shape(table.merge('', NONE, 'none'))).toEqual(NOTHING);
  });

  const stored = (name: string) => STORED_TABLES.find((table) => table.name === name)!;
  // Which pending set keeps the device's row out of each table's merge, and which does not.
  it.each([
    { table: 'users', pending: { permissions: ['r1'] }, kept: true },
    { table: 'users', pending: { ids: ['r1'] }, kept: false },
    { table: 'productGroups', pending: { ids: ['r1'] }, kept: true },
    { table: 'productGroups', pending: { stock: ['r1'] }, kept: false },
    { table: 'products', pending: { productEntries: ['r1'] }, kept: true },
    { table: 'products', pending: { ids: ['r1'] }, kept: false },
    { table: 'customers', pending: { customerEntries: ['r1'] }, kept: true },
    { table: 'customers', pending: { ids: ['r1'] }, kept: false },
    { table: 'invoices', pending: { ids: ['r1'] }, kept: true },
    { table: 'invoices', pending: { invoices: ['r1'] }, kept: false },
    { table: 'vouchers', pending: { ids: ['r1'] }, kept: true },
    { table: 'vouchers', pending: { balances: ['r1'] }, kept: false },
    { table: 'expenses', pending: { ids: ['r1'] }, kept: true },
    { table: 'expenses', pending: { customerEntries: ['r1'] }, kept: false },
    { table: 'settlements', pending: { ids: ['r1'] }, kept: true },
    { table: 'settlements', pending: { resolutions: ['r1'] }, kept: false },
    { table: 'shopRequests', pending: { ids: ['r1'] }, kept: true },
    { table: 'shopRequests', pending: { customerEntries: ['r1'] }, kept: false },
    { table: 'routeVisits', pending: { ids: ['r1'] }, kept: false },
  ])('$table: pending $pending keeps the device’s row: $kept', ({ table, pending, kept }) => {
    const plan = stored(table).merge('r1', pendingWith(pending), { updatedAt: T1 });
    expect(shape(plan)).toEqual(kept ? NOTHING : { delete: [], put: ['r1'], changes: 1 });
  });

  it('compares an invoice’s lines and returns by their number', () => {
    const invoice = (lines: number, returns: number) =>
      invoiceFromRow(
        row('i1', {
          invoice_lines: Array.from({ length: lines }, (_, i) => ({
            id: `l${i}`,
            product_id: 'p1',
            line_no: i,
          })),
          invoice_returns: Array.from({ length: returns }, (_, i) => ({ id: `r${i}`, product_id: 'p1' })),
        }),
      );
    const merged = (server: [number, number], device: [number, number]) =>
      mergeInvoices(COMPANY, remote([invoice(...server)]), byId([invoice(...device)]), '9000', NONE).changes;
    expect([merged([2, 1], [2, 1]), merged([2, 1], [1, 1]), merged([2, 1], [2, 0])]).toEqual([0, 1, 1]);
  });
});

describe('fields unsent changes own', () => {
  const product = (pieces: number, weight: number, price: number) =>
    productFromRow(
      row('p1', { warehouse_base_pieces: pieces, warehouse_weight_milli: weight, carton_price_minor: price }),
    );
  it.each([
    {
      pending: { stock: ['p1'] },
      device: true,
      expected: { warehouseBasePieces: 7, warehouseWeightMilli: 70 },
    },
    {
      pending: { stock: ['p2'] },
      device: true,
      expected: { warehouseBasePieces: 50, warehouseWeightMilli: 500 },
    },
    {
      pending: { balances: ['p1'] },
      device: true,
      expected: { warehouseBasePieces: 50, warehouseWeightMilli: 500 },
    },
    {
      pending: { stock: ['p1'] },
      device: false,
      expected: { warehouseBasePieces: 50, warehouseWeightMilli: 500 },
    },
  ])('product with pending $pending, on the device: $device', ({ pending, device, expected }) => {
    const locals = byId(device ? [product(7, 70, 100)] : []);
    const plan = mergeProducts(remote([product(50, 500, 150)]), locals, pendingWith(pending));
    expect(plan.put).toEqual([{ ...product(50, 500, 150), ...expected }]);
  });

  it('stores nothing when the only difference is the stock the device keeps', () => {
    const pending = pendingWith({ stock: ['p1'] });
    expect(mergeProducts(remote([product(50, 500, 100)]), byId([product(7, 70, 100)]), pending).put).toEqual(
      [],
    );
    expect(mergeProducts(remote([product(7, 70, 100)]), byId([product(50, 500, 100)]), pending).put).toEqual(
      [],
    );
  });

  const customer = (fields: Row) => customerFromRow(row('c1', fields));
  const SERVER = customer({
    balance_minor: 400,
    last_visit_at: T1,
    lat: 33.5,
    lng: 36.3,
    area: 'المزة',
    name: 'جديد',
  });
  const DEVICE_ROW = {
    balance_minor: 900,
    last_visit_at: T0,
    lat: 33.6,
    lng: 36.4,
    area: 'كفرسوسة',
    name: 'قديم',
  };
  const DEVICE = customer(DEVICE_ROW);
  it.each([
    { pending: {}, device: DEVICE, expected: {} },
    { pending: { balances: ['c1'] }, device: DEVICE, expected: { balanceMinor: 900, lastVisitAt: T0 } },
    // Without a local last visit, the server's stays.
    {
      pending: { balances: ['c1'] },
      device: customer({ ...DEVICE_ROW, last_visit_at: null }),
      expected: { balanceMinor: 900 },
    },
    {
      pending: { balances: ['c1'] },
      device: { ...DEVICE, lastVisitAt: '' },
      expected: { balanceMinor: 900 },
    },
    { pending: { positions: ['c1'] }, device: DEVICE, expected: { lat: 33.6, lng: 36.4, area: 'كفرسوسة' } },
    {
      pending: { balances: ['c1'], positions: ['c1'] },
      device: DEVICE,
      expected: { balanceMinor: 900, lastVisitAt: T0, lat: 33.6, lng: 36.4, area: 'كفرسوسة' },
    },
    { pending: { balances: ['c2'], positions: ['c2'] }, device: DEVICE, expected: {} },
    { pending: { balances: ['c1'], positions: ['c1'] }, device: null, expected: {} },
  ])('customer with pending $pending', ({ pending, device, expected }) => {
    const plan = mergeCustomers(
      remote([SERVER]),
      byId(device === null ? [] : [device]),
      pendingWith(pending),
    );
    expect(plan.put).toEqual([{ ...SERVER, ...expected }]);
  });

  const company = (fields: Row) => companyFromRow({ id: COMPANY, created_at: T0, updated_at: T0, ...fields });
  const SERVER_COMPANY = {
    name: 'شركة النور',
    phone: '011',
    address: 'دمشق',
    logo_url: 'https://logo/new.png',
    invoice_footer_note: 'شكراً',
    active_exchange_rate: 11_500,
    syp_treasury: 1_000,
    usd_treasury_cents: 200,
  };
  const DEVICE_COMPANY = {
    name: 'اسم محلي',
    phone: '022',
    address: 'حلب',
    invoice_footer_note: 'محلي',
    active_exchange_rate: 14_000,
    syp_treasury: 5_000,
    usd_treasury_cents: 900,
  };
  it.each([
    { pending: {}, expected: {} },
    { pending: { kinds: ['company_exchange_rate'] }, expected: { active_exchange_rate: 14_000 } },
    {
      pending: { kinds: ['company_header'] },
      // The device has no logo: the server's logo is not taken either.
      expected: {
        name: 'اسم محلي',
        phone: '022',
        address: 'حلب',
        logo_url: null,
        invoice_footer_note: 'محلي',
      },
    },
    { pending: { treasury: true }, expected: { syp_treasury: 5_000, usd_treasury_cents: 900 } },
    { pending: { kinds: ['voucher'] }, expected: {} },
  ])('company with pending $pending', ({ pending, expected }) => {
    const plan = mergeCompany(
      asRemote(company(SERVER_COMPANY)),
      asLocal(company(DEVICE_COMPANY)),
      pendingWith(pending),
    );
    expect(plan).toEqual({
      delete: [],
      put: [company({ ...SERVER_COMPANY, ...expected })],
      meta: [],
      changes: 1,
    });
  });

  it('stores the company when the device has none, and nothing when the kept fields are all that differ', () => {
    expect(mergeCompany(asRemote(company(SERVER_COMPANY)), undefined, NONE).put).toEqual([
      company(SERVER_COMPANY),
    ]);
    const owned = pendingWith({ kinds: ['company_exchange_rate'] });
    const device = asLocal(company({ ...SERVER_COMPANY, active_exchange_rate: 14_000 }));
    expect(mergeCompany(asRemote(company(SERVER_COMPANY)), device, owned).changes).toBe(0);
    expect(mergeCompany(asRemote(company(SERVER_COMPANY)), device, NONE).changes).toBe(1);
  });
});

describe('scopes replaced as a whole', () => {
  const stop = (id: string, driver: string, weekday: number, customer: string, position: number, at = T0) =>
    routePlanStopFromRow({
      id,
      company_id: COMPANY,
      driver_id: driver,
      weekday,
      customer_id: customer,
      position,
      updated_at: at,
    });
  const a = stop('a', 'd1', 0, 'c1', 1);
  const b = stop('b', 'd1', 0, 'c2', 2);
  const x = stop('x', 'd2', 3, 'c3', 1);
  it.each([
    { name: 'same stops in another order', server: [a, b], device: [b, a], days: [], expected: NOTHING },
    {
      name: 'a stop differing only in its time',
      server: [a, stop('b', 'd1', 0, 'c2', 2, T1)],
      device: [a, b],
      days: [],
      expected: NOTHING,
    },
    {
      name: 'a stop only on the server',
      server: [a, b],
      device: [a],
      days: [],
      expected: { delete: ['a'], put: ['a', 'b'], changes: 1 },
    },
    {
      name: 'a stop only on the device',
      server: [a],
      device: [a, b],
      days: [],
      expected: { delete: ['a', 'b'], put: ['a'], changes: 1 },
    },
    {
      name: 'an empty id from the server',
      server: [a, stop('', 'd1', 0, 'c2', 2)],
      device: [a],
      days: [],
      expected: NOTHING,
    },
    // A pending route day is left out on either side.
    {
      name: 'a pending day only on the server',
      server: [a, x],
      device: [a],
      days: ['d2_3'],
      expected: NOTHING,
    },
    {
      name: 'a pending day only on the device',
      server: [a],
      device: [a, x],
      days: ['d2_3'],
      expected: NOTHING,
    },
    {
      name: 'the same day without it pending (server)',
      server: [a, x],
      device: [a],
      days: ['d2_4'],
      expected: { delete: ['a'], put: ['a', 'x'], changes: 1 },
    },
    {
      name: 'the same day without it pending (device)',
      server: [a],
      device: [a, x],
      days: ['d1_3'],
      expected: { delete: ['a', 'x'], put: ['a'], changes: 1 },
    },
    {
      name: 'a change beside a pending day',
      server: [stop('a', 'd1', 0, 'c1', 5), stop('x2', 'd2', 3, 'c4', 1)],
      device: [a, x],
      days: ['d2_3'],
      expected: { delete: ['a'], put: ['a'], changes: 1 },
    },
  ])('route plan: $name', ({ server, device, days, expected }) => {
    expect(shape(mergeRoutePlan(remote(server), local(device), pendingWith({ routeDays: days })))).toEqual(
      expected,
    );
  });

  it.each(ROUTE_STOP_FIELDS)('route plan: a stop whose %s differs replaces the plan', (field) => {
    const moved = { ...a, [field]: different(a[field]) };
    expect(shape(mergeRoutePlan(remote([moved, b]), local([a, b]), NONE))).toEqual({
      delete: ['a', 'b'],
      put: ['a', 'b'],
      changes: 1,
    });
  });

  const item = (id: string, fields: Row = {}) =>
    damagedItemFromRow(
      row(id, { driver_id: 'd1', product_id: 'p1', base_pieces: 3, value_minor: 90, ...fields }),
    );
  const i1 = item('i1');
  const resolved = item('i1', { status: 'written_off', reviewed_at: T1, reviewed_by: 'm1', notes: 'تالف' });
  it.each([
    { name: 'the same items', server: [i1], device: [i1], pending: {}, expected: NOTHING },
    {
      name: 'a time it does not compare',
      server: [item('i1', { created_at: T1, reason: 'كسر' })],
      device: [i1],
      pending: {},
      expected: NOTHING,
    },
    {
      name: 'a resolved item',
      server: [resolved],
      device: [i1],
      pending: {},
      expected: { delete: ['i1'], put: ['i1'], changes: 1 },
    },
    {
      name: 'an item only on the device',
      server: [i1],
      device: [i1, item('i2')],
      pending: {},
      expected: { delete: ['i1', 'i2'], put: ['i1'], changes: 1 },
    },
    {
      name: 'an empty id from the server',
      server: [i1, item('')],
      device: [i1],
      pending: {},
      expected: NOTHING,
    },
    // The device's item with a pending resolution, or of a pending invoice, stays; the server's
    // pending item is left out.
    {
      name: 'a pending resolution on the device',
      server: [i1],
      device: [i1, item('i2')],
      pending: { resolutions: ['i2'] },
      expected: NOTHING,
    },
    {
      name: 'a pending item on the server',
      server: [i1, item('i2')],
      device: [i1],
      pending: { ids: ['i2'] },
      expected: NOTHING,
    },
    {
      name: 'an item of a pending invoice',
      server: [i1],
      device: [i1, item('i2', { invoice_id: 'inv-1' })],
      pending: { invoices: ['inv-1'] },
      expected: NOTHING,
    },
    {
      name: 'an item of another invoice',
      server: [i1],
      device: [i1, item('i2', { invoice_id: 'inv-2' })],
      pending: { invoices: ['inv-1'] },
      expected: { delete: ['i1', 'i2'], put: ['i1'], changes: 1 },
    },
    {
      name: 'a change beside a pending resolution',
      server: [resolved],
      device: [i1, item('i2')],
      pending: { resolutions: ['i2'] },
      expected: { delete: ['i1'], put: ['i1'], changes: 1 },
    },
  ])('damaged items: $name', ({ server, device, pending, expected }) => {
    expect(shape(mergeDamaged(remote(server), local(device), pendingWith(pending)))).toEqual(expected);
  });

  const notice = (id: string, fields: Row = {}) =>
    notificationFromRow(row(id, { title: 'فاتورة', body: 'جديدة', is_read: false, ...fields }));
  it.each([
    {
      name: 'the same list',
      server: [notice('n1'), notice('n2')],
      device: [notice('n2'), notice('n1')],
      expected: NOTHING,
    },
    {
      name: 'a field it does not compare',
      server: [notice('n1', { kind: 'invoice' })],
      device: [notice('n1')],
      expected: NOTHING,
    },
    {
      name: 'read elsewhere',
      server: [notice('n1', { is_read: true })],
      device: [notice('n1')],
      expected: { delete: ['n1'], put: ['n1'], changes: 1 },
    },
    {
      name: 'a new title',
      server: [notice('n1', { title: 'دفعة' })],
      device: [notice('n1')],
      expected: { delete: ['n1'], put: ['n1'], changes: 1 },
    },
    {
      name: 'a new body',
      server: [notice('n1', { body: 'معدلة' })],
      device: [notice('n1')],
      expected: { delete: ['n1'], put: ['n1'], changes: 1 },
    },
    {
      name: 'a newer notification',
      server: [notice('n1'), notice('n2')],
      device: [notice('n1')],
      expected: { delete: ['n1'], put: ['n1', 'n2'], changes: 1 },
    },
    {
      name: 'an empty list from the server',
      server: [],
      device: [notice('n1'), notice('n2')],
      expected: { delete: ['n1', 'n2'], put: [], changes: 1 },
    },
  ])('notifications: $name', ({ server, device, expected }) => {
    expect(shape(mergeNotifications(remote(server), local(device)))).toEqual(expected);
  });
});

describe('route visits', () => {
  const visit = (id: string, fields: Row = {}) =>
    routeVisitFromRow(
      row(id, { driver_id: 'd1', customer_id: 'c1', date_str: '2025-03-01', outcome: 'sold', ...fields }),
    );
  const serverVisit = visit('server-visit');
  it.each([
    { name: 'the device’s visit of the same stop and day', device: visit('vis_local'), replaced: true },
    { name: 'a visit of another driver', device: visit('vis_local', { driver_id: 'd2' }), replaced: false },
    {
      name: 'a visit of another customer',
      device: visit('vis_local', { customer_id: 'c2' }),
      replaced: false,
    },
    {
      name: 'a visit of another day',
      device: visit('vis_local', { date_str: '2025-03-02' }),
      replaced: false,
    },
    {
      name: 'a visit of another company',
      device: visit('vis_local', { company_id: 'company-2' }),
      replaced: false,
    },
    {
      name: 'the server’s visit itself',
      device: visit('server-visit', { outcome: 'closed' }),
      replaced: false,
    },
    {
      name: 'a visit dated only by dateStr',
      device: { ...visit('vis_local'), visitDate: '' } satisfies RouteVisit,
      replaced: true,
    },
  ])('a server visit replaces $name: $replaced', ({ device, replaced }) => {
    const plan = mergeVisits(remote([serverVisit]), local([device]), byId([device]), NONE);
    expect(plan.delete).toEqual(replaced ? ['vis_local'] : []);
    expect(ids(plan.put)).toEqual(['server-visit']);
    expect(plan.changes).toBe(plan.delete.length + plan.put.length);
  });

  it.each([
    { keys: ['d1_c1_2025-03-01'], stored: false },
    { keys: ['_c1_2025-03-01'], stored: false },
    { keys: ['d2_c1_2025-03-01'], stored: true },
    { keys: ['d1_c1_2025-03-02'], stored: true },
    { keys: ['d1_c2_2025-03-01'], stored: true },
  ])('pending visit keys $keys: the server visit is stored and replaces: $stored', ({ keys, stored }) => {
    const device = visit('vis_local');
    const plan = mergeVisits(
      remote([serverVisit]),
      local([device]),
      byId([device]),
      pendingWith({ visitKeys: keys }),
    );
    expect(shape(plan)).toEqual(
      stored ? { delete: ['vis_local'], put: ['server-visit'], changes: 2 } : NOTHING,
    );
  });
});

describe('invoice counter', () => {
  const invoice = (id: string, invoiceNumber: number) =>
    invoiceFromRow(row(id, { invoice_number: invoiceNumber }));
  const key = metaKeys.nextInvoiceNumber(COMPANY);
  it.each([
    { numbers: [1499, 1500], stored: undefined, pending: [], next: '1501' },
    { numbers: [1500, 1499], stored: '1400', pending: [], next: '1501' },
    { numbers: [1500], stored: '1900', pending: [], next: null },
    { numbers: [1500], stored: '1501', pending: [], next: null },
    { numbers: [1500], stored: '1500', pending: [], next: '1501' },
    { numbers: [], stored: undefined, pending: [], next: null },
    { numbers: [1000], stored: undefined, pending: [], next: null },
    { numbers: [1001], stored: undefined, pending: [], next: '1002' },
    { numbers: [1200], stored: 'abc', pending: [], next: '1201' },
    { numbers: [], stored: 'abc', pending: [], next: null },
    // An empty stored value reads as 0, so the counter is rewritten at the first number.
    { numbers: [], stored: '', pending: [], next: '1001' },
    // Invoices the device still has to send count too, though they are not stored.
    { numbers: [1700], stored: undefined, pending: ['i1'], next: '1701' },
  ])('numbers $numbers over stored $stored → $next', ({ numbers, stored, pending, next }) => {
    const read = remote(numbers.map((number, i) => invoice(`i${i + 1}`, number)));
    const plan = mergeInvoices(COMPANY, read, byId([]), stored, pendingWith({ ids: pending }));
    expect(plan.meta).toEqual(next === null ? [] : [{ key, value: next }]);
    expect(ids(plan.put)).toEqual(ids(read).filter((id) => !(pending as readonly string[]).includes(id)));
  });
});

describe('visibility', () => {
  const NO_IDS: Record<PrunedTable, string[]> = { customers: [], products: [], productGroups: [], users: [] };
  it.each([
    { table: 'customers', list: 'customer_ids', pending: {}, gone: ['x'] },
    { table: 'customers', list: 'customer_ids', pending: { ids: ['x'] }, gone: [] },
    { table: 'customers', list: 'customer_ids', pending: { customerEntries: ['x'] }, gone: [] },
    { table: 'customers', list: 'customer_ids', pending: { balances: ['x'] }, gone: [] },
    { table: 'customers', list: 'customer_ids', pending: { positions: ['x'] }, gone: ['x'] },
    { table: 'products', list: 'product_ids', pending: {}, gone: ['x'] },
    { table: 'products', list: 'product_ids', pending: { ids: ['x'] }, gone: [] },
    { table: 'products', list: 'product_ids', pending: { productEntries: ['x'] }, gone: [] },
    { table: 'products', list: 'product_ids', pending: { stock: ['x'] }, gone: [] },
    { table: 'products', list: 'product_ids', pending: { balances: ['x'] }, gone: ['x'] },
    { table: 'productGroups', list: 'group_ids', pending: {}, gone: ['x'] },
    { table: 'productGroups', list: 'group_ids', pending: { ids: ['x'] }, gone: [] },
    { table: 'productGroups', list: 'group_ids', pending: { stock: ['x'] }, gone: ['x'] },
    { table: 'users', list: 'user_ids', pending: {}, gone: ['x'] },
    { table: 'users', list: 'user_ids', pending: { permissions: ['x'] }, gone: [] },
    { table: 'users', list: 'user_ids', pending: { ids: ['x'] }, gone: ['x'] },
  ] as const)(
    '$table outside $list with pending $pending: deletes $gone',
    ({ table, list, pending, gone }) => {
      const localIds = { ...NO_IDS, [table]: ['seen', 'x'] };
      const plan = planVisibility(
        COMPANY,
        { [list]: ['seen', 'other'] },
        localIds,
        pendingWith(pending),
        NOW,
      );
      expect(plan.delete).toEqual({ ...NO_IDS, [table]: gone });
      expect(plan.changes).toBe(gone.length);
    },
  );

  it('prunes only the tables the answer lists, reads only text ids and records when it pruned', () => {
    const localIds = {
      customers: ['c1', 'c2'],
      products: ['p1'],
      productGroups: ['g1', 'g2'],
      users: ['u1'],
    };
    const visible = { customer_ids: ['c1', 7, null], product_ids: 'p1', group_ids: [] };
    const plan = planVisibility(COMPANY, visible, localIds, NONE, NOW);
    expect(plan).toEqual({
      delete: { customers: ['c2'], products: [], productGroups: ['g1', 'g2'], users: [] },
      meta: [{ key: metaKeys.lastPrunedAt(COMPANY), value: String(NOW) }],
      changes: 3,
    });
  });
});

describe('cursors', () => {
  const cursorKey = (table: CursoredTable) => metaKeys.lastPulledAt(COMPANY, table);
  const OLD = '2025-02-10T00:00:00.000Z';
  const reads = (table: CursoredTable, read: TablePages) =>
    Object.fromEntries(
      CURSORED_TABLES.map((name) => [name, name === table ? read : { rows: [], complete: true }]),
    ) as Record<CursoredTable, TablePages>;
  // Every other table starts from a cursor and reads nothing, so only `table` may move.
  const cursorsWith = (table: CursoredTable, cursor: string | undefined) => {
    const cursors: Partial<Record<CursoredTable, string>> = Object.fromEntries(
      CURSORED_TABLES.map((name) => [name, OLD]),
    );
    if (cursor === undefined) delete cursors[table];
    else cursors[table] = cursor;
    return cursors;
  };
  const COMPANY_ROW = { id: COMPANY, updated_at: '2025-02-20T10:00:00.000Z', created_at: T0 };
  it.each([
    {
      name: 'to the latest row time',
      rows: [
        { updated_at: '2025-02-27T08:00:00Z', created_at: '2025-02-28T09:30:00Z' },
        { updated_at: '2025-02-27T09:00:00Z' },
      ],
      complete: true,
      cursor: OLD,
      company: COMPANY_ROW,
      next: '2025-02-28T09:30:00.000Z',
    },
    {
      name: 'not back to older rows',
      rows: [{ updated_at: '2025-02-01T00:00:00Z' }],
      complete: true,
      cursor: OLD,
      company: COMPANY_ROW,
      next: null,
    },
    {
      name: 'not after an incomplete read',
      rows: [{ updated_at: '2025-02-27T08:00:00Z' }],
      complete: false,
      cursor: OLD,
      company: COMPANY_ROW,
      next: null,
    },
    {
      name: 'from an unreadable cursor',
      rows: [{ updated_at: '2025-02-27T08:00:00Z' }],
      complete: true,
      cursor: 'soon',
      company: COMPANY_ROW,
      next: '2025-02-27T08:00:00.000Z',
    },
    {
      name: 'not for rows without times',
      rows: [{ updated_at: null }],
      complete: true,
      cursor: undefined,
      company: COMPANY_ROW,
      next: null,
    },
    {
      name: 'not when nothing new was read',
      rows: [],
      complete: true,
      cursor: OLD,
      company: COMPANY_ROW,
      next: null,
    },
    {
      name: 'to the company’s time on a first empty read',
      rows: [],
      complete: true,
      cursor: undefined,
      company: COMPANY_ROW,
      next: '2025-02-20T10:00:00.000Z',
    },
    {
      name: 'to the company’s creation when it has no update time',
      rows: [],
      complete: true,
      cursor: undefined,
      company: { id: COMPANY, created_at: T1 },
      next: T1,
    },
    {
      name: 'to now without any company time',
      rows: [],
      complete: true,
      cursor: undefined,
      company: { id: COMPANY },
      next: new Date(NOW).toISOString(),
    },
    {
      name: 'not on a first read that failed',
      rows: [],
      complete: false,
      cursor: undefined,
      company: COMPANY_ROW,
      next: null,
    },
  ])('moves $name', ({ rows, complete, cursor, company, next }) => {
    for (const table of ['shop_requests', 'products'] as const) {
      const moved = planCursors(
        COMPANY,
        reads(table, { rows, complete }),
        cursorsWith(table, cursor),
        company,
        NOW,
      );
      expect(moved).toEqual(next === null ? [] : [{ key: cursorKey(table), value: next }]);
    }
  });
});

describe('sides', () => {
  it('keeps the server’s, the device’s and the merged rows apart', () => {
    expectTypeOf<Local<Product>>().not.toExtend<Remote<Product>>();
    expectTypeOf<Remote<Product>>().not.toExtend<Local<Product>>();
    expectTypeOf<Remote<Product>>().not.toExtend<Merged<Product>>();
    expectTypeOf<Merged<Product>>().toExtend<Product>();
    expectTypeOf(mergeProducts).parameter(0).not.toExtend<readonly Local<Product>[]>();
  });
});
