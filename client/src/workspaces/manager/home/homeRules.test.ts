import { describe, expect, it } from 'vitest';
import {
  expenseFromRow,
  routePlanStopFromRow,
  routeVisitFromRow,
  settlementFromRow,
  shopRequestFromRow,
  voucherFromRow,
} from '../../../core/store';
import {
  emptyDataSet,
  NOW_MS,
  TODAY,
  testCompany,
  testCustomer,
  testInvoice,
  testProduct,
  testUser,
} from '../testing/testData';
import {
  checklistState,
  figureCurrencies,
  invoiceValue,
  pendingDecisions,
  routeAdherence,
  sevenDayTrend,
  todayFigures,
  trendHeights,
} from './homeRules';

const located = { lat: 32.7, lng: 36.56 };

describe('the first-run checklist', () => {
  const driver = testUser();
  const product = testProduct();
  const shop = testCustomer({ ...located, visit_days: ['sun'] });

  it.each([
    ['a new company', {}, false, [false, false, false, false], true],
    [
      'products and drivers but no planned shops',
      { products: [product], drivers: [driver] },
      false,
      [false, true, true, false],
      true,
    ],
    [
      'every step done',
      { products: [product], drivers: [driver], customers: [shop] },
      true,
      [true, true, true, true],
      false,
    ],
    ['a company that already sold', { invoices: [testInvoice()] }, false, [true, false, false, false], false],
    [
      'a company with a voucher',
      { vouchers: [voucherFromRow({ id: 'v', company_id: 'co' })] },
      false,
      [false, false, false, false],
      false,
    ],
  ])('for %s', (_, members, rateConfirmed, done, show) => {
    const state = checklistState({ data: emptyDataSet(members), rateConfirmed, dismissed: false });
    expect(state.done).toEqual(done);
    expect(state.show).toBe(show);
  });

  it('stays hidden once dismissed', () => {
    expect(checklistState({ data: emptyDataSet(), rateConfirmed: false, dismissed: true }).show).toBe(false);
  });

  it.each([
    ['without a position', testCustomer({ visit_days: ['sun'] })],
    ['inactive', testCustomer({ ...located, visit_days: ['sun'], is_active: false })],
    ['neither planned nor given days', testCustomer({ ...located })],
  ])('does not count a shop %s as planned', (_, customer) => {
    expect(
      checklistState({
        data: emptyDataSet({ customers: [customer] }),
        rateConfirmed: false,
        dismissed: false,
      }).done[3],
    ).toBe(false);
  });

  it('counts a located shop in a weekly plan as planned', () => {
    const data = emptyDataSet({
      customers: [testCustomer({ ...located })],
      routePlanStops: [
        routePlanStopFromRow({ id: 's', company_id: 'co', driver_id: 'd1', customer_id: 'c1', weekday: 3 }),
      ],
    });
    expect(checklistState({ data, rateConfirmed: false, dismissed: false }).plannedShops).toBe(1);
  });
});

describe('today’s figures', () => {
  const data = emptyDataSet({
    invoices: [
      testInvoice({ id: 'a', net_total_minor: 10_000, paid_minor: 4_000, has_price_override: true }),
      testInvoice({ id: 'b', currency: 'USD', net_total_minor: 2_500, paid_minor: 2_500 }),
      testInvoice({ id: 'c', status: 'voided', net_total_minor: 99_999 }),
      testInvoice({ id: 'd', business_date: '2025-03-01', net_total_minor: 77_777 }),
    ],
    vouchers: [
      voucherFromRow({
        id: 'v',
        company_id: 'co',
        currency: 'SYP',
        amount_minor: 3_000,
        business_date: TODAY,
        status: 'posted',
      }),
    ],
    expenses: [
      expenseFromRow({
        id: 'e',
        company_id: 'co',
        currency: 'SYP',
        amount_minor: 500,
        business_date: TODAY,
        status: 'posted',
      }),
    ],
  });

  it('add today’s posted documents only', () => {
    expect(todayFigures(data)).toMatchObject({
      sales: { syp: 10_000, usd: 2_500 },
      invoiceCount: 2,
      cash: { syp: 4_000 + 3_000 - 500, usd: 2_500 },
      expenses: { syp: 500, usd: 0 },
      voucherCount: 1,
      overrideCount: 1,
    });
  });

  it.each([
    [{ syp: 10, usd: 5 }, 'SYP', { main: 'SYP', other: 'USD' }],
    [{ syp: 10, usd: 0 }, 'SYP', { main: 'SYP', other: null }],
    [{ syp: 0, usd: 5 }, 'SYP', { main: 'USD', other: null }],
    [{ syp: 0, usd: 0 }, 'SYP', { main: 'SYP', other: null }],
    [{ syp: 7, usd: 0 }, 'USD', { main: 'USD', other: 'SYP' }],
  ] as const)('show %o of a %s company as %o', (figure, currency, expected) => {
    expect(figureCurrencies(figure, currency)).toEqual(expected);
  });
});

describe('route adherence', () => {
  // 2025-03-02 is a Sunday: weekday 1.
  const shops = ['c1', 'c2', 'c3'].map((id) => testCustomer({ id, assigned_driver_id: 'd1' }));

  it('counts planned stops of today and the ones done', () => {
    const data = emptyDataSet({
      drivers: [testUser({ is_online: true, last_gps_at: '2025-03-02T05:59:00.000Z' })],
      customers: shops,
      routePlanStops: ['c1', 'c2'].map((customer, position) =>
        routePlanStopFromRow({
          id: customer,
          company_id: 'co',
          driver_id: 'd1',
          customer_id: customer,
          weekday: 1,
          position,
        }),
      ),
      routeVisits: [
        routeVisitFromRow({
          id: 'v',
          company_id: 'co',
          driver_id: 'd1',
          customer_id: 'c2',
          date_str: TODAY,
          outcome: 'no_sale_closed',
        }),
      ],
      invoices: [testInvoice({ customer_id: 'c1' })],
    });
    expect(routeAdherence(data, NOW_MS)).toEqual({
      online: 1,
      activeDrivers: 1,
      completed: 2,
      planned: 2,
      percent: 100,
    });
  });

  it('leaves a driver planned on other days with nothing today', () => {
    const data = emptyDataSet({
      drivers: [testUser()],
      customers: shops,
      routePlanStops: [
        routePlanStopFromRow({ id: 's', company_id: 'co', driver_id: 'd1', customer_id: 'c1', weekday: 4 }),
      ],
    });
    expect(routeAdherence(data, NOW_MS)).toMatchObject({ planned: 0, completed: 0, percent: 0 });
  });

  it('takes the assigned shops of today’s weekday without a plan, or all of them without visit days', () => {
    const withDays = emptyDataSet({
      drivers: [testUser()],
      customers: [
        testCustomer({ id: 'c1', assigned_driver_id: 'd1', visit_days: ['sun'] }),
        testCustomer({ id: 'c2', assigned_driver_id: 'd1', visit_days: ['mon'] }),
      ],
    });
    expect(routeAdherence(withDays, NOW_MS).planned).toBe(1);
    expect(routeAdherence(emptyDataSet({ drivers: [testUser()], customers: shops }), NOW_MS).planned).toBe(3);
  });

  it('counts a manager who sold today without a plan with planned equal to completed', () => {
    const data = emptyDataSet({
      users: [testUser({ id: 'm1', role: 'manager' })],
      customers: shops,
      invoices: [testInvoice({ driver_id: 'm1', customer_id: 'c3' })],
    });
    expect(routeAdherence(data, NOW_MS)).toMatchObject({
      planned: 1,
      completed: 1,
      percent: 100,
      activeDrivers: 0,
    });
  });
});

describe('the seven-day trend', () => {
  it('values each invoice from its equivalents, else from its net at the sale rate', () => {
    const company = testCompany();
    expect(
      invoiceValue(
        testInvoice({ currency: 'USD', net_total_minor: 1_000, exchange_rate_at_sale: 12_000 }),
        company,
      ),
    ).toEqual({ syp: 120_000, usd: 1_000 });
    expect(
      invoiceValue(
        testInvoice({ currency: 'USD', net_total_minor: 1_000, exchange_rate_at_sale: 0 }),
        company,
      ),
    ).toEqual({ syp: 115_000, usd: 1_000 });
    expect(invoiceValue(testInvoice({ net_total_minor: 23_000, equivalent_usd_cents: 0 }), company)).toEqual({
      syp: 23_000,
      usd: 200,
    });
    expect(
      invoiceValue(
        testInvoice({ net_total_minor: 23_000, equivalent_syp: 1, equivalent_usd_cents: 7 }),
        company,
      ),
    ).toEqual({ syp: 1, usd: 7 });
  });

  it('gives the last seven days with counts, labels and posted values only', () => {
    const data = emptyDataSet({
      invoices: [
        testInvoice({ id: 'a', currency: 'USD', net_total_minor: 1_000, exchange_rate_at_sale: 11_500 }),
        testInvoice({ id: 'b', business_date: '2025-02-24', net_total_minor: 5_000 }),
        testInvoice({ id: 'c', business_date: '2025-02-23', net_total_minor: 9_000 }),
        testInvoice({ id: 'd', status: 'voided', net_total_minor: 9_000 }),
      ],
    });
    const trend = sevenDayTrend(data, testCompany());
    expect(trend.map((day) => day.label)).toEqual([
      '02-24',
      '02-25',
      '02-26',
      '02-27',
      '02-28',
      '03-01',
      'اليوم',
    ]);
    expect(trend.map((day) => day.count)).toEqual([1, 0, 0, 0, 0, 0, 1]);
    expect(trend.at(-1)?.value.syp).toBe(115_000);
  });

  it.each([
    [
      [0, 50, 100],
      [4, 50, 100],
    ],
    [
      [1, 1000],
      [12, 100],
    ],
    [
      [0, 0],
      [4, 4],
    ],
  ])('scales %o to heights %o', (values, heights) => {
    expect(trendHeights(values)).toEqual(heights);
  });
});

describe('pending decisions', () => {
  it('count what waits for the manager', () => {
    const data = emptyDataSet({
      settlements: [
        settlementFromRow({ id: 's', company_id: 'co', status: 'pending_manager' }),
        settlementFromRow({ id: 't', company_id: 'co', status: 'approved' }),
      ],
      shopRequests: [shopRequestFromRow({ id: 'r', company_id: 'co', status: 'pending' })],
      invoices: [
        testInvoice({ has_price_override: true }),
        testInvoice({ id: 'x', has_price_override: true, business_date: '2025-03-01' }),
      ],
      products: [
        testProduct({ warehouse_base_pieces: 0 }),
        testProduct({ id: 'p2', warehouse_base_pieces: 500 }),
      ],
    });
    expect(pendingDecisions(data)).toEqual({ settlements: 1, shopRequests: 1, overrides: 1, lowStock: 1 });
  });
});
