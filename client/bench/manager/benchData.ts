// The benchmark's database: a company with a long invoice history and a large catalogue.
import {
  companyFromRow,
  customerFromRow,
  invoiceFromRow,
  productFromRow,
  productGroupFromRow,
  userFromRow,
  type Invoice,
  type ZelvoraDatabase,
} from '../../src/core/store';

export const COMPANY_ID = 'bench-company';
export const MANAGER_ID = 'bench-manager';
const WORDS = ['شاي', 'سكر', 'رز', 'زيت', 'برغل', 'عدس', 'معكرونة', 'حليب', 'جبنة', 'مربى', 'بسكويت', 'قهوة'];
const SHOPS = ['بقالية', 'سوبرماركت', 'دكان', 'محلات', 'ميني ماركت'];
const AREAS = ['قنوات', 'شهبا', 'صلخد', 'المزرعة', 'عرى', 'ذيبين'];
const DRIVERS = ['سامر أبو فخر', 'رامي الشوفي', 'فادي نصر', 'وسيم الحلبي'];
const DAY_MS = 86_400_000;

export function benchInvoice(i: number, customers: number, createdMs: number): Invoice {
  const customer = i % customers;
  return invoiceFromRow({
    id: `inv${String(i).padStart(7, '0')}`,
    company_id: COMPANY_ID,
    driver_id: `drv${i % DRIVERS.length}`,
    driver_name_snapshot: DRIVERS[i % DRIVERS.length],
    customer_id: `c${String(customer).padStart(6, '0')}`,
    customer_name_snapshot: `${SHOPS[customer % SHOPS.length]} ${customer}`,
    customer_area_snapshot: AREAS[customer % AREAS.length],
    invoice_number: 1001 + i,
    invoice_code: `D${i % DRIVERS.length}-${1001 + i}`,
    currency: i % 7 === 0 ? 'USD' : 'SYP',
    exchange_rate_at_sale: 11_500,
    gross_sales_minor: 100_000 + (i % 977) * 100,
    net_total_minor: 100_000 + (i % 977) * 100,
    paid_minor: i % 3 === 0 ? 0 : 50_000,
    has_price_override: i % 41 === 0,
    status: i % 97 === 0 ? 'voided' : 'posted',
    created_at: new Date(createdMs).toISOString(),
  });
}

export async function seedBenchData(
  db: ZelvoraDatabase,
  products: number,
  customers: number,
  invoices: number,
) {
  const now = Date.now();
  await db.transaction(
    'rw',
    [db.companies, db.users, db.products, db.productGroups, db.customers, db.invoices],
    async () => {
      await db.companies.put(
        companyFromRow({
          id: COMPANY_ID,
          name: 'شركة القياس',
          active_exchange_rate: 11_500,
          allow_manager_create_drivers: true,
        }),
      );
      await db.users.bulkPut([
        userFromRow({
          id: MANAGER_ID,
          company_id: COMPANY_ID,
          role: 'manager',
          full_name: 'مدير القياس',
          username: 'boss',
        }),
        ...DRIVERS.map((name, i) =>
          userFromRow({
            id: `drv${i}`,
            company_id: COMPANY_ID,
            role: 'driver',
            full_name: name,
            username: `driver${i}`,
          }),
        ),
      ]);
      await db.productGroups.bulkPut(
        WORDS.map((word, i) =>
          productGroupFromRow({ id: `g${i}`, company_id: COMPANY_ID, name: word, sort_order: i + 1 }),
        ),
      );
      await db.products.bulkPut(
        Array.from({ length: products }, (_, i) =>
          productFromRow({
            id: `p${String(i).padStart(6, '0')}`,
            company_id: COMPANY_ID,
            group_id: `g${i % WORDS.length}`,
            name: `${WORDS[i % WORDS.length]} ${i}`,
            sku: `SK-${i}`,
            sale_mode: i % 10 === 0 ? 'weight' : 'unit',
            pieces_per_carton: 12,
            base_currency: i % 5 === 0 ? 'USD' : 'SYP',
            carton_price_minor: 12_000 + i,
            price_per_kg_minor: 9_000,
            warehouse_base_pieces: i % 13 === 0 ? 0 : 10_000,
            warehouse_weight_milli: 1_000_000,
            is_active: i % 17 !== 0,
          }),
        ),
      );
      await db.customers.bulkPut(
        Array.from({ length: customers }, (_, i) =>
          customerFromRow({
            id: `c${String(i).padStart(6, '0')}`,
            company_id: COMPANY_ID,
            name: `${SHOPS[i % SHOPS.length]} ${i}`,
            area: AREAS[i % AREAS.length],
            phone: `09${String(33_000_000 + i).padStart(8, '0')}`,
            currency: 'SYP',
            assigned_driver_id: `drv${i % DRIVERS.length}`,
            balance_minor: i * 10,
            sort_order: i,
          }),
        ),
      );
      // A year of history, the newest first in no particular insertion order.
      await db.invoices.bulkPut(
        Array.from({ length: invoices }, (_, i) =>
          benchInvoice(i, customers, now - DAY_MS * 365 + Math.floor((i * DAY_MS * 365) / invoices)),
        ),
      );
    },
  );
}
