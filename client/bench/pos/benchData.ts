// The benchmark's database: a large catalogue, many shops and a long invoice history.
import {
  companyFromRow,
  customerFromRow,
  invoiceFromRow,
  productFromRow,
  userFromRow,
  type ZelvoraDatabase,
} from '../../src/core/store';

export const COMPANY_ID = 'bench-company';
export const DRIVER_ID = 'bench-driver';
const WORDS = ['شاي', 'سكر', 'رز', 'زيت', 'برغل', 'عدس', 'معكرونة', 'حليب', 'جبنة', 'مربى', 'بسكويت', 'قهوة'];

export async function seedBenchData(
  db: ZelvoraDatabase,
  products: number,
  customers: number,
  invoices: number,
) {
  await db.transaction('rw', [db.companies, db.users, db.products, db.customers, db.invoices], async () => {
    await db.companies.put(
      companyFromRow({ id: COMPANY_ID, name: 'شركة القياس', active_exchange_rate: 11_500 }),
    );
    await db.users.put(
      userFromRow({
        id: DRIVER_ID,
        company_id: COMPANY_ID,
        role: 'driver',
        full_name: 'سائق القياس',
        username: 'bench',
      }),
    );
    await db.products.bulkPut(
      Array.from({ length: products }, (_, i) =>
        productFromRow({
          id: `p${String(i).padStart(6, '0')}`,
          company_id: COMPANY_ID,
          name: `${WORDS[i % WORDS.length]} ${i}`,
          sale_mode: i % 10 === 0 ? 'weight' : 'unit',
          pieces_per_carton: 12,
          base_currency: 'SYP',
          carton_price_minor: 12_000 + i,
          price_per_kg_minor: 9_000,
          warehouse_base_pieces: 10_000,
          warehouse_weight_milli: 1_000_000,
          is_active: true,
        }),
      ),
    );
    await db.customers.bulkPut(
      Array.from({ length: customers }, (_, i) =>
        customerFromRow({
          id: `c${String(i).padStart(6, '0')}`,
          company_id: COMPANY_ID,
          name: `بقالية ${i}`,
          currency: 'SYP',
          assigned_driver_id: DRIVER_ID,
          balance_minor: 0,
        }),
      ),
    );
    await db.invoices.bulkPut(
      Array.from({ length: invoices }, (_, i) =>
        invoiceFromRow({
          id: `inv${String(i).padStart(6, '0')}`,
          company_id: COMPANY_ID,
          driver_id: DRIVER_ID,
          customer_id: `c${String(i % customers).padStart(6, '0')}`,
          invoice_number: 1001 + i,
          created_at: new Date(Date.UTC(2025, 0, 1) + i * 60_000).toISOString(),
        }),
      ),
    );
  });
}
