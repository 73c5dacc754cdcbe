// What the server must hold however it is asked: running figures within the range the
// devices count exactly in, official prices the catalogue really had, nothing of a
// colleague's learnt by replaying ids, a read mark that is the reader's own, references that
// stay inside the company, a query grammar that answers its own errors, and a database file
// that only its owner may read.
import { statSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { PASSWORD, PUBLISHABLE_KEY, runBackend, startBackend } from './support/backend.js';
import { signIn } from './support/clients.js';

const MAX_SAFE = Number.MAX_SAFE_INTEGER;

let backend;
let manager;
let driver; // may override prices within 10 %
let strictDriver; // may not override prices
let managerB;
let company;

let sequence = 0;
const freshId = (label) => `${label}-${Date.now().toString(36)}-${(sequence += 1)}`;

beforeAll(async () => {
  backend = await startBackend({ companies: 2 });
  const [managerAccount, driverAccount, strictAccount] = backend.companies[0];
  manager = await signIn(backend.url, managerAccount.username, PASSWORD);
  driver = await signIn(backend.url, driverAccount.username, PASSWORD);
  strictDriver = await signIn(backend.url, strictAccount.username, PASSWORD);
  managerB = await signIn(backend.url, backend.companies[1][0].username, PASSWORD);
  company = manager.login.company.id;
});
afterAll(() => backend?.stop());

function push(session, entityType, entityId, payload, mutationId = freshId('m')) {
  return session.client.rpc('apply_outbox_mutation_v1', {
    p_mutation_id: mutationId,
    p_company_id: session.login.company.id,
    p_entity_type: entityType,
    p_entity_id: entityId,
    p_payload: payload,
  });
}

async function shopOf(session) {
  const { data } = await session.client
    .from('customers')
    .select('*')
    .eq('assigned_driver_id', session.login.user.id)
    .eq('currency', 'SYP')
    .limit(1)
    .single();
  return data;
}

async function poundProduct() {
  const { data } = await manager.client
    .from('products')
    .select('*')
    .eq('is_active', true)
    .eq('sale_mode', 'unit')
    .eq('base_currency', 'SYP')
    .limit(1)
    .single();
  return data;
}

// One carton at the stated prices.
function sale(id, seller, shop, product, official, sold) {
  const per = product.pieces_per_carton;
  return {
    id,
    companyId: company,
    driverId: seller.login.user.id,
    customerId: shop.id,
    currency: 'SYP',
    exchangeRateAtSale: 11500,
    createdAt: new Date().toISOString(),
    lines: [
      {
        id: `${id}-l1`,
        productId: product.id,
        unit: 'carton',
        piecesPerCarton: per,
        quantity: 1,
        basePieces: per,
        officialUnitPriceMinor: official,
        soldUnitPriceMinor: sold,
        lineTotalMinor: sold,
        isPriceOverridden: official !== sold,
        isBonusFree: false,
      },
    ],
    returns: [],
    grossSalesMinor: sold,
    returnsTotalMinor: 0,
    netTotalMinor: sold,
    paidMinor: 0,
    status: 'posted',
  };
}

describe('running figures', () => {
  it('stop at the edge of the safe range, and the check still passes', async () => {
    const shop = await shopOf(driver);
    const results = [];
    for (let i = 0; i < 3; i += 1) {
      const { error } = await push(driver, 'driver_voucher', freshId('dv'), {
        customerId: shop.id,
        currency: 'SYP',
        amountMinor: MAX_SAFE,
        source: 'driver',
      });
      results.push(error?.code ?? 'accepted');
    }
    expect(results).toEqual(['accepted', '22003', '22003']);
    const { data } = await manager.client
      .from('customers')
      .select('balance_minor')
      .eq('id', shop.id)
      .single();
    expect(data.balance_minor).toBeGreaterThanOrEqual(-MAX_SAFE);
    expect((await runBackend(['check', '--db', backend.db])).code).toBe(0);
  });
});

describe('stated prices', () => {
  it('are held against the catalogue: a driver without the right cannot price a carton at one', async () => {
    const product = await poundProduct();
    const shop = await shopOf(strictDriver);
    const cheap = freshId('inv');
    const refused = await push(
      strictDriver,
      'invoice',
      cheap,
      sale(cheap, strictDriver, shop, product, 1, 1),
    );
    expect(refused.error?.message).toMatch(/UNAUTHORIZED_PRICE_OVERRIDE/);
    const honest = freshId('inv');
    const price = product.carton_price_minor;
    const accepted = await push(
      strictDriver,
      'invoice',
      honest,
      sale(honest, strictDriver, shop, product, price, price),
    );
    expect(accepted.error).toBeNull();
  });

  it('count as an override, announced to the managers, for a driver with the right', async () => {
    const product = await poundProduct();
    const shop = await shopOf(driver);
    const id = freshId('inv');
    const charged = Math.round(product.carton_price_minor * 1.05);
    const { error } = await push(driver, 'invoice', id, sale(id, driver, shop, product, charged, charged));
    expect(error).toBeNull();
    const { data: lines } = await manager.client
      .from('invoices')
      .select('has_price_override, invoice_lines(official_unit_price_minor, is_price_overridden)')
      .eq('id', id)
      .single();
    expect(lines).toMatchObject({
      has_price_override: true,
      invoice_lines: [{ official_unit_price_minor: product.carton_price_minor, is_price_overridden: true }],
    });
    const { data: notices } = await manager.client.from('notifications').select('kind').eq('entity_id', id);
    expect(notices.map((n) => n.kind)).toContain('price_override');
  });
});

describe('a colleague', () => {
  it('learns nothing by replaying a mutation id or an invoice id', async () => {
    const product = await poundProduct();
    const shop = await shopOf(driver);
    const price = product.carton_price_minor;
    const id = freshId('inv');
    const mutationId = freshId('m');
    const own = await push(driver, 'invoice', id, sale(id, driver, shop, product, price, price), mutationId);
    expect(own.error).toBeNull();

    const replayed = await push(strictDriver, 'invoice', freshId('inv'), { id: 'x' }, mutationId);
    expect(replayed.data).toBeNull();
    expect(replayed.error.message).toMatch(/^FORBIDDEN/);
    const reused = await push(
      strictDriver,
      'invoice',
      id,
      sale(id, strictDriver, shop, product, price, price),
    );
    expect(reused.data).toBeNull();
    expect(reused.error.message).toMatch(/^FORBIDDEN/);
  });

  it('never marks a notice read for the others', async () => {
    const unread = async (session) => {
      const { data } = await session.client.from('notifications').select('id, title').eq('is_read', false);
      return data.map((n) => n.title).sort();
    };
    const before = await unread(strictDriver);
    expect(before.length).toBeGreaterThan(0);
    const { error } = await driver.client
      .from('notifications')
      .update({ is_read: true })
      .eq('company_id', company)
      .eq('is_read', false);
    expect(error).toBeNull();
    expect(await unread(driver)).toEqual([]);
    expect(await unread(strictDriver)).toEqual(before);
  });
});

describe('table writes', () => {
  it('refuse references to another company', async () => {
    const { data: theirDriver } = await managerB.client
      .from('user_profiles')
      .select('id')
      .eq('role', 'driver')
      .limit(1)
      .single();
    const { data: theirGroup } = await managerB.client.from('product_groups').select('id').limit(1).single();
    const shop = await shopOf(driver);
    const assigned = await manager.client
      .from('customers')
      .update({ assigned_driver_id: theirDriver.id })
      .eq('id', shop.id)
      .select();
    expect(assigned.status).toBe(409);
    expect(assigned.error.code).toBe('23503');
    const made = await manager.client
      .from('products')
      .insert({ id: freshId('p'), name: 'مستورد', group_id: theirGroup.id })
      .select();
    expect(made.status).toBe(409);
    expect(made.error.code).toBe('23503');
    const { data: still } = await manager.client
      .from('customers')
      .select('assigned_driver_id')
      .eq('id', shop.id)
      .single();
    expect(still.assigned_driver_id).toBe(driver.login.user.id);
  });
});

describe('the query grammar', () => {
  it('answers an order of 2,001 terms with its own error', async () => {
    const order = Array.from({ length: 2001 }, () => 'name').join(',');
    const response = await fetch(`${backend.url}/rest/v1/customers?select=id&order=${order}`, {
      headers: { apikey: PUBLISHABLE_KEY, authorization: `Bearer ${manager.login.session.access_token}` },
    });
    expect(response.status).toBe(400);
    expect((await response.json()).code).toBe('PGRST100');
  });
});

describe('the database file', () => {
  it('and its log and shared memory are readable by their owner only', async () => {
    // A check beside the running server leaves the server's log and shared memory in place:
    // the server still holds them.
    expect((await runBackend(['check', '--db', backend.db])).code).toBe(0);
    for (const file of [backend.db, `${backend.db}-wal`, `${backend.db}-shm`]) {
      expect({ file, mode: statSync(file).mode & 0o777 }).toEqual({ file, mode: 0o600 });
    }
  });
});
