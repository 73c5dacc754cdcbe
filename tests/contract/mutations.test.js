// Outbox mutations through the real client library: each applied once, balances and stock
// moved exactly by what was accepted, and every refusal answered with its code.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { PASSWORD, runBackend, startBackend } from './support/backend.js';
import { signIn } from './support/clients.js';

let backend;
let manager;
let driver; // may override prices within 10 %
let strictDriver; // may not override prices
let managerB;
let company;
let customer; // a SYP customer of the driver
let strictCustomer; // a SYP customer of the strict driver
let product; // an active product sold by the unit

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
  const { data: customers } = await driver.client
    .from('customers')
    .select('*')
    .eq('assigned_driver_id', driver.login.user.id)
    .eq('currency', 'SYP')
    .limit(1);
  customer = customers[0];
  const { data: strictCustomers } = await strictDriver.client
    .from('customers')
    .select('*')
    .eq('assigned_driver_id', strictDriver.login.user.id)
    .eq('currency', 'SYP')
    .limit(1);
  strictCustomer = strictCustomers[0];
  const { data: products } = await manager.client
    .from('products')
    .select('*')
    .eq('is_active', true)
    .eq('sale_mode', 'unit')
    .limit(1);
  // The invoices below state 1000 a carton of 10 and 100 a piece: the catalogue is set to
  // that, since the server holds a driver's stated prices against it.
  const { data: priced, error } = await manager.client
    .from('products')
    .update({
      carton_price_minor: 1000,
      pieces_per_carton: 10,
      piece_price_mode: 'auto',
      base_currency: 'SYP',
    })
    .eq('id', products[0].id)
    .select()
    .single();
  if (error) throw error;
  product = priced;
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

// cartons × 1000 each, plus sellable returned pieces at 100 each, paying `paid`.
function invoicePayload(
  id,
  { cartons = 2, returned = 0, paid = 0, price = 1000, seller = driver, shop = customer } = {},
) {
  const per = product.pieces_per_carton;
  const gross = cartons * price;
  const returns = returned * 100;
  return {
    id,
    companyId: company,
    driverId: seller.login.user.id,
    customerId: shop.id,
    currency: 'SYP',
    exchangeRateAtSale: 11500,
    lines: [
      {
        id: `${id}-l1`,
        productId: product.id,
        unit: 'carton',
        piecesPerCarton: per,
        quantity: cartons,
        basePieces: cartons * per,
        officialUnitPriceMinor: 1000,
        soldUnitPriceMinor: price,
        lineTotalMinor: gross,
        isPriceOverridden: price !== 1000,
        isBonusFree: false,
      },
    ],
    returns:
      returned > 0
        ? [
            {
              id: `${id}-r1`,
              productId: product.id,
              unit: 'piece',
              piecesPerCarton: per,
              quantity: returned,
              basePieces: returned,
              unitPriceMinor: 100,
              lineTotalMinor: returns,
              condition: 'sellable',
            },
          ]
        : [],
    grossSalesMinor: gross,
    returnsTotalMinor: returns,
    netTotalMinor: gross - returns,
    paidMinor: paid,
    status: 'posted',
  };
}

async function balanceOf(id) {
  const { data } = await manager.client.from('customers').select('balance_minor').eq('id', id).single();
  return data.balance_minor;
}

async function stockOf(id) {
  const { data } = await manager.client
    .from('products')
    .select('warehouse_base_pieces')
    .eq('id', id)
    .single();
  return data.warehouse_base_pieces;
}

async function treasury() {
  const { data } = await manager.client.from('companies').select('syp_treasury').eq('id', company).single();
  return data.syp_treasury;
}

describe('an invoice', () => {
  it('pushed twice takes effect once and keeps its number', async () => {
    const balance = await balanceOf(customer.id);
    const stock = await stockOf(product.id);
    const id = freshId('inv');
    const mutationId = freshId('m');
    const first = await push(driver, 'invoice', id, invoicePayload(id, { paid: 500 }), mutationId);
    expect(first.error).toBeNull();
    expect(first.data.already_processed).toBe(false);
    expect(first.data.invoice_number).toBeGreaterThanOrEqual(1001);
    const again = await push(driver, 'invoice', id, invoicePayload(id, { paid: 500 }), mutationId);
    expect(again.error).toBeNull();
    expect(again.data).toMatchObject({ already_processed: true, invoice_number: first.data.invoice_number });

    expect(await balanceOf(customer.id)).toBe(balance + 2000 - 500);
    expect(await stockOf(product.id)).toBe(stock - 2 * product.pieces_per_carton);
    const { data: stored } = await manager.client.from('invoices').select('invoice_number').eq('id', id);
    expect(stored).toEqual([{ invoice_number: first.data.invoice_number }]);
    const { data: notices } = await manager.client.from('notifications').select('kind').eq('entity_id', id);
    expect(notices.map((n) => n.kind)).toContain('new_invoice');
  });

  it('numbers a company’s invoices one after another', async () => {
    const a = freshId('inv');
    const b = freshId('inv');
    const first = await push(driver, 'invoice', a, invoicePayload(a, { cartons: 1 }));
    const second = await push(driver, 'invoice', b, invoicePayload(b, { cartons: 1 }));
    expect(second.data.invoice_number).toBe(first.data.invoice_number + 1);
  });
});

describe('a sequence of sales, returns and collections', () => {
  it('moves balances, stock and the treasury by exactly what was accepted', async () => {
    const balance = await balanceOf(customer.id);
    const stock = await stockOf(product.id);
    const cash = await treasury();
    const per = product.pieces_per_carton;

    const sale = freshId('inv');
    expect(
      (await push(driver, 'invoice', sale, invoicePayload(sale, { cartons: 3, paid: 1000 }))).error,
    ).toBeNull();
    const withReturns = freshId('inv');
    const returned = await push(
      driver,
      'invoice',
      withReturns,
      invoicePayload(withReturns, { cartons: 1, returned: 4 }),
    );
    expect(returned.error).toBeNull();
    const collected = await push(driver, 'driver_voucher', freshId('dv'), {
      customerId: customer.id,
      currency: 'SYP',
      amountMinor: 700,
      source: 'driver',
    });
    expect(collected.error).toBeNull();
    const hq = await push(manager, 'voucher', freshId('hv'), {
      customerId: customer.id,
      currency: 'SYP',
      amountMinor: 300,
      source: 'manager_hq',
    });
    expect(hq.error).toBeNull();

    expect(await balanceOf(customer.id)).toBe(balance + (3000 - 1000) + (1000 - 400) - 700 - 300);
    expect(await stockOf(product.id)).toBe(stock - 3 * per - per + 4);
    expect(await treasury()).toBe(cash + 300);
  });
});

describe('amending and voiding', () => {
  it('reverse an invoice’s effect exactly', async () => {
    const balance = await balanceOf(customer.id);
    const stock = await stockOf(product.id);
    const id = freshId('inv');
    expect(
      (await push(driver, 'invoice', id, invoicePayload(id, { cartons: 2, returned: 3, paid: 400 }))).error,
    ).toBeNull();
    const amended = await manager.client.rpc('rpc_manager_amend_invoice', {
      p_company_id: company,
      p_invoice_id: id,
      p_new_paid_minor: 900,
      p_notes: 'cash counted again',
      p_reason: 'receipt found',
    });
    expect(amended.error).toBeNull();
    expect(await balanceOf(customer.id)).toBe(balance + 2000 - 300 - 900);
    const voided = await manager.client.rpc('rpc_manager_void_invoice', {
      p_company_id: company,
      p_invoice_id: id,
      p_reason: 'wrong customer',
    });
    expect(voided.error).toBeNull();
    expect(await balanceOf(customer.id)).toBe(balance);
    expect(await stockOf(product.id)).toBe(stock);
    const { data } = await manager.client
      .from('invoices')
      .select('status, void_reason, amendment_history')
      .eq('id', id)
      .single();
    expect(data.status).toBe('voided');
    expect(data.void_reason).toBe('wrong customer');
    expect(data.amendment_history).toHaveLength(1);

    const again = await manager.client.rpc('rpc_manager_void_invoice', {
      p_company_id: company,
      p_invoice_id: id,
      p_reason: 'once more',
    });
    expect(again.error.code).toBe('INVOICE_ALREADY_VOIDED');
    const byDriver = await driver.client.rpc('rpc_manager_void_invoice', {
      p_company_id: company,
      p_invoice_id: id,
      p_reason: 'not mine to void',
    });
    expect(byDriver.error.code).toBe('FORBIDDEN');
  });

  it('show a manager the driver’s day', async () => {
    const id = freshId('inv');
    expect((await push(driver, 'invoice', id, invoicePayload(id, { cartons: 1 }))).error).toBeNull();
    const { data: sold } = await manager.client
      .from('invoices')
      .select('business_date')
      .eq('id', id)
      .single();
    const { data, error } = await manager.client.rpc('rpc_manager_inspect_driver_day', {
      p_company_id: company,
      p_driver_id: driver.login.user.id,
      p_date: sold.business_date,
    });
    expect(error).toBeNull();
    expect(data.invoices.map((invoice) => invoice.id)).toContain(id);
    expect(Array.isArray(data.breadcrumbs)).toBe(true);
  });
});

describe('a settlement', () => {
  it('adds its handed cash to the treasury once, however often it is approved', async () => {
    const cash = await treasury();
    const id = freshId('set');
    const submitted = await push(driver, 'submit_settlement', id, {
      id,
      driverId: driver.login.user.id,
      dateStr: '2031-05-05',
      expectedSyp: 5000,
      handedSyp: 4800,
      expectedUsdCents: 0,
      handedUsdCents: 0,
    });
    expect(submitted.error).toBeNull();
    const first = await push(manager, 'approve_settlement', id, { settlementId: id });
    expect(first.error).toBeNull();
    const second = await push(manager, 'approve_settlement', id, { settlementId: id });
    expect(second.error).toBeNull();
    expect(second.data.already_approved).toBe(true);
    expect(await treasury()).toBe(cash + 4800);
    const { data } = await manager.client.from('driver_settlements').select('status').eq('id', id).single();
    expect(data.status).toBe('approved');
  });

  it('refuses a driver calling a managers’ kind', async () => {
    const { error } = await push(driver, 'approve_settlement', 'any', { settlementId: 'any' });
    expect(error.code).toBe('FORBIDDEN');
  });
});

describe('refusals', () => {
  const voucher = (amountMinor) => ({ customerId: customer.id, currency: 'SYP', amountMinor });
  const cases = [
    ['CURRENCY_MISMATCH', () => [driver, 'invoice', (id) => ({ ...invoicePayload(id), currency: 'USD' })]],
    [
      'UNAUTHORIZED_PRICE_OVERRIDE',
      () => [
        strictDriver,
        'invoice',
        (id) => invoicePayload(id, { price: 1050, seller: strictDriver, shop: strictCustomer }),
      ],
    ],
    ['PRICE_OVERRIDE_LIMIT_EXCEEDED', () => [driver, 'invoice', (id) => invoicePayload(id, { price: 1200 })]],
    [
      'CUSTOMER_NOT_FOUND',
      () => [driver, 'invoice', (id) => ({ ...invoicePayload(id), customerId: 'no-such-shop' })],
    ],
    [
      'PRODUCT_NOT_FOUND',
      () => [
        driver,
        'invoice',
        (id) => {
          const payload = invoicePayload(id);
          payload.lines[0].productId = 'no-such-product';
          return payload;
        },
      ],
    ],
    ['VALIDATION_ERROR', () => [driver, 'invoice', (id) => ({ ...invoicePayload(id), netTotalMinor: 1 })]],
    [
      'INVALID_MUTATION_FIELDS',
      () => [driver, 'invoice', (id) => ({ ...invoicePayload(id), customerId: '' })],
    ],
    ['INVALID_VOUCHER_AMOUNT', () => [driver, 'driver_voucher', () => voucher(0)]],
    ['INVALID_COORDINATES', () => [driver, 'update_customer_gps', () => ({ lat: 0, lng: 0 })]],
    ['FORBIDDEN', () => [driver, 'voucher', () => voucher(100)]],
    ['UNSUPPORTED_ENTITY_TYPE', () => [driver, 'teleport', () => ({})]],
  ];

  it.each(cases)('answers %s and changes nothing', async (code, make) => {
    const [session, kind, payloadOf] = make();
    const balance = await balanceOf(customer.id);
    const stock = await stockOf(product.id);
    const id = kind === 'update_customer_gps' ? customer.id : freshId('x');
    const { data, error } = await push(session, kind, id, payloadOf(id));
    expect(data).toBeNull();
    expect(error.code).toBe(code);
    expect(error.message.startsWith(code)).toBe(true);
    expect(await balanceOf(customer.id)).toBe(balance);
    expect(await stockOf(product.id)).toBe(stock);
  });

  it('answers CURRENCY_LOCKED_WITH_BALANCE for a currency change of an owing customer', async () => {
    const id = freshId('shop');
    const created = await push(manager, 'customer', id, {
      name: 'Owing shop',
      currency: 'SYP',
      openingBalanceMinor: 900,
    });
    expect(created.error).toBeNull();
    expect(await balanceOf(id)).toBe(900);
    const { error } = await push(manager, 'customer', id, { currency: 'USD' });
    expect(error.code).toBe('CURRENCY_LOCKED_WITH_BALANCE');
  });

  it('refuses a company that is not the caller’s', async () => {
    const { error } = await managerB.client.rpc('apply_outbox_mutation_v1', {
      p_mutation_id: freshId('m'),
      p_company_id: company,
      p_entity_type: 'driver_voucher',
      p_entity_id: freshId('dv'),
      p_payload: voucher(100),
    });
    expect(error.code).toBe('42501');
  });
});

describe('the invariant check', () => {
  it('finds every running figure equal to its documents after the scenarios', async () => {
    const result = await runBackend(['check', '--db', backend.db]);
    expect(result.stderr).toBe('');
    expect(result.code).toBe(0);
  });
});
