// Records and data sets for the manager workspace's tests, read through the store's row
// readers so that every field has the value the screens would see.
import {
  companyFromRow,
  customerFromRow,
  invoiceFromRow,
  productFromRow,
  productGroupFromRow,
  userFromRow,
  type Company,
  type Customer,
  type Invoice,
  type Product,
  type ProductGroup,
  type User,
} from '../../../core/store';
import type { WorkspaceDataSet } from '../data/dataSet';

export const TODAY = '2025-03-02';
/** 09:00 on TODAY in the business zone. */
export const NOW_MS = Date.parse('2025-03-02T06:00:00.000Z');

export function testCompany(overrides: Record<string, unknown> = {}): Company {
  return companyFromRow({
    id: 'co',
    name: 'شركة النور',
    default_currency: 'SYP',
    active_exchange_rate: 11_500,
    allow_manager_create_drivers: true,
    ...overrides,
  });
}

export function testUser(overrides: Record<string, unknown> = {}): User {
  return userFromRow({
    id: 'd1',
    company_id: 'co',
    role: 'driver',
    full_name: 'سامر',
    username: 'samer',
    ...overrides,
  });
}

export function testCustomer(overrides: Record<string, unknown> = {}): Customer {
  return customerFromRow({
    id: 'c1',
    company_id: 'co',
    name: 'بقالية الأمل',
    area: 'قنوات',
    phone: '0933123456',
    currency: 'SYP',
    balance_minor: 20_000,
    is_active: true,
    ...overrides,
  });
}

export function testProduct(overrides: Record<string, unknown> = {}): Product {
  return productFromRow({
    id: 'p1',
    company_id: 'co',
    name: 'زيت دوار الشمس',
    sale_mode: 'unit',
    pieces_per_carton: 12,
    base_currency: 'SYP',
    carton_price_minor: 120_000,
    warehouse_base_pieces: 120,
    is_active: true,
    ...overrides,
  });
}

export function testGroup(overrides: Record<string, unknown> = {}): ProductGroup {
  return productGroupFromRow({ id: 'g1', company_id: 'co', name: 'زيوت', sort_order: 1, ...overrides });
}

/** Row fields, and `syncState` for the local state a row never carries. */
export function testInvoice(overrides: Record<string, unknown> = {}): Invoice {
  const { syncState, ...row } = overrides;
  const invoice = invoiceFromRow({
    id: 'inv1',
    invoice_number: 1001,
    company_id: 'co',
    driver_id: 'd1',
    driver_name_snapshot: 'سامر',
    customer_id: 'c1',
    customer_name_snapshot: 'بقالية الأمل',
    customer_area_snapshot: 'قنوات',
    currency: 'SYP',
    exchange_rate_at_sale: 11_500,
    gross_sales_minor: 10_000,
    net_total_minor: 10_000,
    total_balance_before_pay_minor: 30_000,
    paid_minor: 5_000,
    new_balance_due_minor: 25_000,
    status: 'posted',
    business_date: TODAY,
    created_at: '2025-03-02T05:00:00.000Z',
    ...row,
  });
  return syncState === undefined ? invoice : { ...invoice, syncState: syncState as Invoice['syncState'] };
}

export function emptyDataSet(overrides: Partial<WorkspaceDataSet> = {}): WorkspaceDataSet {
  return {
    drivers: [],
    fieldUsers: [],
    users: [],
    customers: [],
    invoices: [],
    vouchers: [],
    expenses: [],
    settlements: [],
    shopRequests: [],
    notifications: [],
    damagedQuarantine: [],
    products: [],
    routePlanStops: [],
    routeVisits: [],
    productGroups: [],
    todayStr: TODAY,
    ...overrides,
  };
}
