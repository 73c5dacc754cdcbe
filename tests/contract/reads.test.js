// Reads exactly as the client's pull pages them, embedded invoice lines, single objects,
// counts and ranges.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { PASSWORD, PUBLISHABLE_KEY, startBackend } from './support/backend.js';
import { signIn } from './support/clients.js';
import { PAGE, latestInstant, readTablePages } from './support/paging.js';

let backend;
let manager;
let driver;
let companyId;

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

beforeAll(async () => {
  backend = await startBackend();
  const [managerAccount, driverAccount] = backend.companies[0];
  manager = await signIn(backend.url, managerAccount.username, PASSWORD);
  driver = await signIn(backend.url, driverAccount.username, PASSWORD);
  companyId = manager.login.company.id;
  // Enough products for three pages: the manager writes them directly.
  const groups = await manager.client.from('product_groups').select('id').eq('company_id', companyId);
  for (let batch = 0; batch < 9; batch += 1) {
    const rows = Array.from({ length: 95 }, (_, i) => ({
      name: `صنف تجريبي ${batch}-${i}`,
      group_id: groups.data[i % groups.data.length].id,
      pieces_per_carton: 12,
      carton_price_minor: 1000 * (i + 1),
    }));
    const { error } = await manager.client.from('products').insert(rows);
    expect(error).toBeNull();
  }
});
afterAll(() => backend?.stop());

function expectOrdered(rows, column) {
  for (let i = 1; i < rows.length; i += 1) {
    const before = [rows[i - 1][column], rows[i - 1].id];
    const after = [rows[i][column], rows[i].id];
    expect(before[0] < after[0] || (before[0] === after[0] && before[1] < after[1])).toBe(true);
  }
}

describe('paged reads with cursors', () => {
  it('reads every row once, in updated_at then id order, in pages of 400', async () => {
    const { count } = await manager.client
      .from('products')
      .select('*', { count: 'exact', head: true })
      .eq('company_id', companyId)
      .is('deleted_at', null);
    expect(count).toBe(60 + 9 * 95);

    const read = await readTablePages(manager.client, 'products', { companyId, nonDeletedOnly: true });
    expect(read.complete).toBe(true);
    expect(read.pages).toBe(Math.ceil(count / PAGE));
    expect(read.rows).toHaveLength(count);
    expect(new Set(read.rows.map((row) => row.id)).size).toBe(count);
    expectOrdered(read.rows, 'updated_at');
  });

  it('returns the rows changed since the cursor, overlapping it by two seconds', async () => {
    const full = await readTablePages(manager.client, 'customers', { companyId, nonDeletedOnly: true });
    const cursor = latestInstant(full.rows);
    await sleep(20);
    const changed = full.rows.slice(0, 3).map((row) => row.id);
    const { data: patched, error } = await manager.client
      .from('customers')
      .update({ notes: 'زيارة مؤكدة' })
      .in('id', changed)
      .select('id, updated_at');
    expect(error).toBeNull();
    expect(patched).toHaveLength(3);
    for (const row of patched) expect(row.updated_at > cursor).toBe(true);

    const incremental = await readTablePages(manager.client, 'customers', {
      companyId,
      cursor,
      nonDeletedOnly: true,
    });
    expect(incremental.complete).toBe(true);
    const ids = incremental.rows.map((row) => row.id);
    for (const id of changed) expect(ids).toContain(id);
    for (const row of incremental.rows) expect(row.updated_at >= incremental.bound).toBe(true);
  });

  it('pages invoices with their lines and returns embedded, lines in line_order', async () => {
    const read = await readTablePages(manager.client, 'invoices', {
      companyId,
      columns: '*, invoice_lines(*), invoice_returns(*)',
    });
    expect(read.complete).toBe(true);
    expect(read.rows.length).toBeGreaterThan(0);
    let shuffled = 0;
    for (const invoice of read.rows) {
      expect(Array.isArray(invoice.invoice_returns)).toBe(true);
      expect(invoice.invoice_lines.length).toBeGreaterThanOrEqual(2);
      const orders = invoice.invoice_lines.map((line) => line.line_order);
      expect(orders).toEqual([...orders].sort((a, b) => a - b));
      for (const line of invoice.invoice_lines) expect(line.invoice_id).toBe(invoice.id);
      const total = invoice.invoice_lines.reduce((sum, line) => sum + line.line_total_minor, 0);
      expect(total).toBe(invoice.gross_sales_minor);
      const byId = [...invoice.invoice_lines].sort((a, b) => (a.id < b.id ? -1 : 1));
      if (byId.some((line, i) => line.id !== invoice.invoice_lines[i].id)) shuffled += 1;
    }
    // The seeded lines were stored out of order, so the ordering above did real work.
    expect(shuffled).toBeGreaterThan(0);
    expect(read.rows.some((invoice) => invoice.invoice_returns.length > 0)).toBe(true);
  });

  it('reads the route plan whole, ordered by weekday, only the driver’s own stops', async () => {
    const read = await readTablePages(driver.client, 'route_plan_stops', {
      companyId,
      orderColumn: 'weekday',
    });
    expect(read.complete).toBe(true);
    expect(read.rows.length).toBe(24);
    for (const stop of read.rows) expect(stop.driver_id).toBe(driver.login.user.id);
    expectOrdered(read.rows, 'weekday');
  });
});

describe('answer shapes', () => {
  it('answers a single object for the company row', async () => {
    const { data, error } = await driver.client.from('companies').select('*').eq('id', companyId).single();
    expect(error).toBeNull();
    expect(data.id).toBe(companyId);
    expect(Array.isArray(data)).toBe(false);
  });

  it('refuses a single object when several rows match', async () => {
    const { error, status } = await manager.client
      .from('customers')
      .select('id')
      .eq('company_id', companyId)
      .single();
    expect(status).toBe(406);
    expect(error.code).toBe('PGRST116');
  });

  it('honours the Range header and answers Content-Range', async () => {
    const response = await fetch(
      `${backend.url}/rest/v1/customers?select=id&company_id=eq.${companyId}&order=id.asc`,
      {
        headers: {
          apikey: PUBLISHABLE_KEY,
          authorization: `Bearer ${manager.login.session.access_token}`,
          range: '10-19',
          prefer: 'count=exact',
        },
      },
    );
    expect(response.status).toBe(206);
    expect(response.headers.get('content-range')).toBe('10-19/80');
    expect(await response.json()).toHaveLength(10);
  });

  it('reads the newest notifications first with a limit', async () => {
    const { data, error } = await driver.client
      .from('notifications')
      .select('*')
      .eq('company_id', companyId)
      .order('created_at', { ascending: false })
      .limit(80);
    expect(error).toBeNull();
    expect(data.length).toBe(2);
    for (const row of data) expect([null, driver.login.user.id]).toContain(row.recipient_user_id);
  });

  it('marks a notification read with a filtered update', async () => {
    const { data: unread } = await driver.client.from('notifications').select('id').eq('is_read', false);
    const { data, error } = await driver.client
      .from('notifications')
      .update({ is_read: true })
      .eq('company_id', companyId)
      .eq('id', unread[0].id)
      .select();
    expect(error).toBeNull();
    expect(data).toEqual([expect.objectContaining({ id: unread[0].id, is_read: true })]);
  });
});
