import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { customerFromRow, metaKeys, productFromRow, routeVisitFromRow, ZelvoraDatabase } from '../store';
import type { Row } from './backendPort';
import { createPullCoordinator } from './pullCoordinator';
import { pullOnce, type PullRequest } from './pullOnce';
import { memoryBackend, type MemoryBackend } from './testing/memoryBackend';
import { outboxEntry } from './testing/outboxFixture';

const NOW = Date.parse('2025-03-01T09:00:00.000Z');
const COMPANY_UPDATED = '2025-02-20T10:00:00.000Z';
let db: ZelvoraDatabase;
let server: MemoryBackend;

const FULL: PullRequest = { incremental: false, pruneDeleted: true };
const INCREMENTAL: PullRequest = { incremental: true, pruneDeleted: false };
const pull = (request: PullRequest = INCREMENTAL) =>
  pullOnce({ db, backend: server.backend, now: () => NOW }, 'company-1', request);
const cursor = async (table: string) => (await db.meta.get(metaKeys.lastPulledAt('company-1', table)))?.value;

const customerRow = (fields: Row): Row => ({
  company_id: 'company-1',
  name: 'بقالية الأمل',
  currency: 'SYP',
  balance_minor: 0,
  updated_at: '2025-02-28T08:00:00.000Z',
  created_at: '2025-01-01T08:00:00.000Z',
  deleted_at: null,
  ...fields,
});

beforeEach(() => {
  db = new ZelvoraDatabase('pull-test');
  server = memoryBackend();
  server.setTable('companies', [
    { id: 'company-1', name: 'شركة النور', active_exchange_rate: 11_500, updated_at: COMPANY_UPDATED },
  ]);
});
afterEach(() => db.delete());

describe('pullOnce', () => {
  it('stores the company’s rows and answers the number of changes', async () => {
    server.setTable('customers', [
      customerRow({ id: 'c1' }),
      customerRow({ id: 'c2', company_id: 'company-2' }),
    ]);
    server.setTable('products', [
      { id: 'p1', company_id: 'company-1', name: 'سكر', updated_at: '2025-02-01T00:00:00Z' },
    ]);
    expect(await pull(FULL)).toEqual({ ok: true, changedCount: 3 });
    expect((await db.customers.toArray()).map((row) => row.id)).toEqual(['c1']);
    // Nothing differs the second time: nothing is written again.
    expect(await pull()).toEqual({ ok: true, changedCount: 0 });
  });

  it('keeps the balance of a customer with an unsent invoice and stores its other fields', async () => {
    await db.customers.put(customerFromRow(customerRow({ id: 'c1', balance_minor: 90_000, name: 'قديم' })));
    await db.outbox.put(
      outboxEntry({
        entityType: 'invoice',
        entityId: 'inv-1',
        customerId: 'c1',
        payload: { customerId: 'c1' },
      }),
    );
    server.setTable('customers', [
      customerRow({ id: 'c1', balance_minor: 40_000, name: 'بقالية الأمل الجديدة' }),
    ]);
    await pull(FULL);
    expect(await db.customers.get('c1')).toMatchObject({
      balanceMinor: 90_000,
      name: 'بقالية الأمل الجديدة',
    });
  });

  it('keeps the stock of a product with a pending adjustment and stores its new price', async () => {
    await db.products.put(
      productFromRow({
        id: 'p1',
        company_id: 'company-1',
        carton_price_minor: 100,
        warehouse_base_pieces: 7,
      }),
    );
    await db.outbox.put(
      outboxEntry({
        entityType: 'adjust_product_stock',
        entityId: 'p1',
        payload: { warehouseBasePieces: 7 },
      }),
    );
    server.setTable('products', [
      {
        id: 'p1',
        company_id: 'company-1',
        carton_price_minor: 150,
        warehouse_base_pieces: 50,
        updated_at: '2025-02-02T00:00:00Z',
      },
    ]);
    await pull(FULL);
    expect(await db.products.get('p1')).toMatchObject({ cartonPriceMinor: 150, warehouseBasePieces: 7 });
  });

  it('keeps company fields that unsent changes own', async () => {
    await db.companies.put({ ...(await pullCompanyRow()), activeExchangeRate: 14_000, name: 'اسم محلي' });
    await db.outbox.put(outboxEntry({ entityType: 'company_exchange_rate', entityId: 'company-1' }));
    await pull(FULL);
    expect(await db.companies.get('company-1')).toMatchObject({
      activeExchangeRate: 14_000,
      name: 'شركة النور',
    });
  });

  it('reads a table of exactly 10,000 new rows as incomplete and repeats it from the same cursor', async () => {
    const rows = Array.from({ length: 10_000 }, (_, i) =>
      customerRow({
        id: `c${String(i).padStart(5, '0')}`,
        updated_at: new Date(NOW - 10_000_000 + i * 1000).toISOString(),
      }),
    );
    server.setTable('customers', rows);
    await db.meta.put({
      key: metaKeys.lastPulledAt('company-1', 'customers'),
      value: '2025-01-01T00:00:00.000Z',
    });
    await pull();
    expect(await db.customers.count()).toBe(10_000);
    expect(await cursor('customers')).toBe('2025-01-01T00:00:00.000Z');
    const customerReads = server.selects.filter((read) => read.table === 'customers');
    expect(customerReads).toHaveLength(25);
    expect(customerReads[0]?.query.gte).toEqual({ column: 'updated_at', value: '2024-12-31T23:59:58.000Z' });
  });

  it('moves a cursor to the latest row time, and an empty table’s cursor to the company’s time', async () => {
    server.setTable('customers', [
      customerRow({ id: 'c1', updated_at: '2025-02-27T08:00:00.000Z' }),
      customerRow({ id: 'c2', updated_at: '2025-02-28T09:30:00.000Z' }),
    ]);
    await pull(FULL);
    expect(await cursor('customers')).toBe('2025-02-28T09:30:00.000Z');
    expect(await cursor('shop_requests')).toBe(COMPANY_UPDATED);
  });

  it('leaves the cursor of a failed read where it was and still applies the rest', async () => {
    server.setTable('customers', [customerRow({ id: 'c1' })]);
    server.failTable('payment_vouchers');
    await pull(FULL);
    expect(await cursor('payment_vouchers')).toBeUndefined();
    expect(await db.customers.count()).toBe(1);
  });

  it('raises the invoice counter above the largest number read, never lowering it', async () => {
    const invoice = (id: string, number: number): Row => ({
      id,
      company_id: 'company-1',
      invoice_number: number,
      updated_at: '2025-02-01T00:00:00Z',
      invoice_lines: [],
      invoice_returns: [],
    });
    server.setTable('invoices', [invoice('i1', 1499), invoice('i2', 1500)]);
    await pull(FULL);
    const key = metaKeys.nextInvoiceNumber('company-1');
    expect((await db.meta.get(key))?.value).toBe('1501');
    await db.meta.put({ key, value: '1900' });
    await pull(FULL);
    expect((await db.meta.get(key))?.value).toBe('1900');
  });

  it('replaces a visit the device recorded with the server’s visit of the same stop and day', async () => {
    await db.routeVisits.put(
      routeVisitFromRow({
        id: 'vis_local',
        company_id: 'company-1',
        driver_id: 'd1',
        customer_id: 'c1',
        date_str: '2025-03-01',
      }),
    );
    server.setTable('route_visits', [
      {
        id: 'server-visit',
        company_id: 'company-1',
        driver_id: 'd1',
        customer_id: 'c1',
        date_str: '2025-03-01',
        outcome: 'sold',
        updated_at: '2025-03-01T08:00:00Z',
      },
    ]);
    await pull(FULL);
    expect((await db.routeVisits.toArray()).map((visit) => visit.id)).toEqual(['server-visit']);
  });

  it('prunes rows the user may no longer see, except those unsent changes refer to', async () => {
    await db.customers.bulkPut(['c1', 'c2', 'c3'].map((id) => customerFromRow(customerRow({ id }))));
    await db.outbox.put(
      outboxEntry({
        entityType: 'driver_voucher',
        entityId: 'v1',
        customerId: 'c2',
        payload: { customerId: 'c2' },
      }),
    );
    server.onRpc('rpc_sync_visible_ids', () => ({ data: { customer_ids: ['c1'] }, error: null }));
    await pull(FULL);
    expect((await db.customers.orderBy('id').toArray()).map((row) => row.id)).toEqual(['c1', 'c2']);
    expect(await db.meta.get(metaKeys.lastPrunedAt('company-1'))).toEqual({
      key: 'last_pruned_at_company-1',
      value: String(NOW),
    });
  });

  it('stores nothing when applying fails halfway', async () => {
    server.setTable('customers', [customerRow({ id: 'c1' })]);
    server.setTable('notifications', [{ id: 'n1', company_id: 'company-1' }]);
    // The last table's write fails after the company and customers were written.
    const failing = vi.spyOn(db.notifications, 'bulkPut').mockImplementation(() => {
      throw new Error('disk full');
    });
    expect(await pull(FULL)).toEqual({ ok: false, error: 'disk full' });
    failing.mockRestore();
    expect([await db.customers.count(), await db.companies.count(), await cursor('customers')]).toEqual([
      0,
      0,
      undefined,
    ]);
  });

  it('answers the session and company failures before writing anything', async () => {
    server.signOut();
    expect(await pull()).toEqual({ ok: false, error: 'AUTH_SESSION_MISSING' });
    server = memoryBackend();
    expect(await pull()).toEqual({ ok: false, error: 'COMPANY_READ_FAILED' });
  });
});

async function pullCompanyRow() {
  await pull(FULL);
  return (await db.companies.get('company-1'))!;
}

describe('createPullCoordinator', () => {
  it('merges requests made while a pull runs into one follow-up and adds the changes', async () => {
    const runs: PullRequest[] = [];
    let release: () => void = () => undefined;
    const pullCompany = createPullCoordinator(async (_company, request) => {
      runs.push(request);
      if (runs.length === 1) await new Promise<void>((resolve) => (release = resolve));
      return { ok: true, changedCount: 2 };
    });
    const first = pullCompany('company-1');
    void pullCompany('company-1', { incremental: false });
    void pullCompany('company-1', { pruneDeleted: true });
    release();
    expect(await first).toEqual({ ok: true, changedCount: 4 });
    expect(runs).toEqual([
      { incremental: true, pruneDeleted: false },
      { incremental: false, pruneDeleted: true },
    ]);
  });
});
