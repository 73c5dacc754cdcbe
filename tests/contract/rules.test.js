// Row rules: own company only, drivers see their share, writes as the rules allow.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { PASSWORD, startBackend } from './support/backend.js';
import { signIn } from './support/clients.js';

let backend;
let managerA;
let driverA;
let managerB;
let companyA;
let companyB;

beforeAll(async () => {
  backend = await startBackend({ companies: 2 });
  managerA = await signIn(backend.url, backend.companies[0][0].username, PASSWORD);
  driverA = await signIn(backend.url, backend.companies[0][1].username, PASSWORD);
  managerB = await signIn(backend.url, backend.companies[1][0].username, PASSWORD);
  companyA = managerA.login.company.id;
  companyB = managerB.login.company.id;
});
afterAll(() => backend?.stop());

const TABLES = [
  'companies',
  'user_profiles',
  'product_groups',
  'products',
  'customers',
  'route_plan_stops',
  'route_visits',
  'invoices',
  'payment_vouchers',
  'driver_expenses',
  'driver_settlements',
  'shop_requests',
  'damaged_quarantine',
  'notifications',
  'gps_breadcrumbs',
];

describe('another company', () => {
  it.each(TABLES)('shows a driver none of company B’s %s', async (table) => {
    const column = table === 'companies' ? 'id' : 'company_id';
    const { data, error } = await driverA.client.from(table).select('*').eq(column, companyB);
    expect(error).toBeNull();
    expect(data).toEqual([]);
  });

  it('shows a manager nothing of company B either, unfiltered', async () => {
    const { data } = await managerA.client.from('customers').select('company_id');
    expect(data.length).toBe(80);
    expect(new Set(data.map((row) => row.company_id))).toEqual(new Set([companyA]));
  });

  it('has no single company row of B for a driver of A', async () => {
    const { error, status } = await driverA.client.from('companies').select('*').eq('id', companyB).single();
    expect(status).toBe(406);
    expect(error.code).toBe('PGRST116');
  });

  it('refuses the visible-id lists of company B', async () => {
    const { error, status } = await driverA.client.rpc('rpc_sync_visible_ids', { p_company_id: companyB });
    expect(status).toBe(403);
    expect(error.code).toBe('42501');
  });

  it('changes none of company B’s rows through filtered updates', async () => {
    const { data: theirs } = await managerB.client
      .from('notifications')
      .select('id, is_read')
      .eq('company_id', companyB);
    const { data, error } = await driverA.client
      .from('notifications')
      .update({ is_read: true })
      .eq('company_id', companyB)
      .select();
    expect(error).toBeNull();
    expect(data).toEqual([]);
    const { data: after } = await managerB.client
      .from('notifications')
      .select('id, is_read')
      .eq('company_id', companyB);
    expect(after).toEqual(theirs);

    const { data: product } = await managerB.client.from('products').select('id, name').limit(1).single();
    const { data: changed } = await managerA.client
      .from('products')
      .update({ name: 'مخترق' })
      .eq('id', product.id)
      .select();
    expect(changed).toEqual([]);
    const { data: still } = await managerB.client
      .from('products')
      .select('name')
      .eq('id', product.id)
      .single();
    expect(still.name).toBe(product.name);
  });

  it('refuses inserting rows into company B', async () => {
    const { data: group } = await managerA.client.from('product_groups').select('id').limit(1).single();
    const { error, status } = await managerA.client
      .from('products')
      .insert({ company_id: companyB, group_id: group.id, name: 'دخيل' });
    expect(status).toBe(403);
    expect(error.code).toBe('42501');
  });
});

describe('what a driver sees', () => {
  it('sees customers assigned to them or to nobody', async () => {
    const me = driverA.login.user.id;
    const { data } = await driverA.client.from('customers').select('assigned_driver_id');
    expect(data.length).toBe(24 + 8);
    for (const row of data) expect(['', me]).toContain(row.assigned_driver_id);
  });

  it('sees only active products', async () => {
    const { data: product } = await managerA.client.from('products').select('id').limit(1).single();
    await managerA.client.from('products').update({ is_active: false }).eq('id', product.id);
    const { data } = await driverA.client.from('products').select('id, is_active');
    expect(data.every((row) => row.is_active)).toBe(true);
    expect(data.map((row) => row.id)).not.toContain(product.id);
  });

  it('sees only their own invoices and route stops', async () => {
    const me = driverA.login.user.id;
    for (const table of ['invoices', 'route_plan_stops', 'route_visits']) {
      const { data } = await driverA.client.from(table).select('driver_id');
      expect(data.length).toBeGreaterThan(0);
      for (const row of data) expect(row.driver_id).toBe(me);
    }
  });

  it('sees themselves and the managers among the users', async () => {
    const { data } = await driverA.client.from('user_profiles').select('id, role');
    expect(data.map((row) => row.role).sort()).toEqual(['driver', 'manager']);
  });

  it('gets visible-id lists matching what it can read', async () => {
    const { data, error } = await driverA.client.rpc('rpc_sync_visible_ids', { p_company_id: companyA });
    expect(error).toBeNull();
    const pairs = [
      ['customers', 'customer_ids'],
      ['products', 'product_ids'],
      ['product_groups', 'group_ids'],
      ['user_profiles', 'user_ids'],
    ];
    for (const [table, key] of pairs) {
      const { data: rows } = await driverA.client.from(table).select('id').is('deleted_at', null).order('id');
      expect(data[key]).toEqual(rows.map((row) => row.id));
    }
  });
});

describe('writes', () => {
  it('refuses a driver writing the catalogue or customers', async () => {
    const { data: customer } = await driverA.client.from('customers').select('id').limit(1).single();
    const update = await driverA.client.from('customers').update({ name: 'تغيير' }).eq('id', customer.id);
    expect(update.status).toBe(403);
    expect(update.error.code).toBe('42501');
    const insert = await driverA.client.from('product_groups').insert({ name: 'مجموعة' });
    expect(insert.status).toBe(403);
  });

  it('lets a manager change customers but not their balances', async () => {
    const { data: customer } = await managerA.client
      .from('customers')
      .select('id, updated_at')
      .limit(1)
      .single();
    const { data, error } = await managerA.client
      .from('customers')
      .update({ phone: '0933000111' })
      .eq('id', customer.id)
      .select()
      .single();
    expect(error).toBeNull();
    expect(data.phone).toBe('0933000111');
    expect(data.updated_at > customer.updated_at).toBe(true);

    const balance = await managerA.client
      .from('customers')
      .update({ balance_minor: 0 })
      .eq('id', customer.id);
    expect(balance.status).toBe(403);
  });

  it('lets a manager add a product, taking the own company when none is given', async () => {
    const { data: group } = await managerA.client.from('product_groups').select('id').limit(1).single();
    const { data, error, status } = await managerA.client
      .from('products')
      .insert({ group_id: group.id, name: 'منتج جديد', carton_price_minor: 5000 })
      .select()
      .single();
    expect(status).toBe(201);
    expect(error).toBeNull();
    expect(data).toMatchObject({
      company_id: companyA,
      name: 'منتج جديد',
      sale_mode: 'unit',
      is_active: true,
    });
    expect(data.id).toMatch(/^[0-9a-f-]{36}$/);
  });

  it('never deletes rows through the table interface', async () => {
    const { status, error } = await managerA.client.from('customers').delete().eq('company_id', companyA);
    expect(status).toBe(403);
    expect(error.code).toBe('42501');
  });
});
