import { describe, expect, it } from 'vitest';
import { ROW_TEST_NOW, freezeClockForEachTest } from '../../../test/fixedClock';
import { invoiceFromRow, invoiceLineFromRow, invoiceReturnFromRow } from './invoiceRows';

const NOW = ROW_TEST_NOW;

freezeClockForEachTest();

describe('invoiceLineFromRow', () => {
  it('reads a carton line with snapshot columns first', () => {
    expect(
      invoiceLineFromRow({
        id: 'l1',
        product_id: 'p1',
        product_name_snapshot: 'عصير',
        product_name: 'old name',
        unit: 'carton',
        pieces_per_carton_snapshot: 12,
        pieces_per_carton: 6,
        quantity: 2,
        quantity_milli: 750,
        base_pieces: 24,
        official_unit_price_minor: 6000,
        sold_unit_price_minor: 5500,
        line_total_minor: 11000,
        is_price_overridden: true,
        override_reason: 'عرض',
        is_bonus_free: false,
      }),
    ).toStrictEqual({
      id: 'l1',
      productId: 'p1',
      productName: 'عصير',
      unit: 'carton',
      piecesPerCarton: 12,
      quantity: 2,
      basePieces: 24,
      officialUnitPriceMinor: 6000,
      soldUnitPriceMinor: 5500,
      lineTotalMinor: 11000,
      isPriceOverridden: true,
      overrideReason: 'عرض',
      isBonusFree: false,
    });
  });

  it('gives the defaults of an empty line', () => {
    expect(invoiceLineFromRow(7)).toStrictEqual({
      id: '',
      productId: '',
      productName: '',
      unit: 'carton',
      piecesPerCarton: 1,
      quantity: 1,
      basePieces: 1,
      officialUnitPriceMinor: 0,
      soldUnitPriceMinor: 0,
      lineTotalMinor: 0,
      isPriceOverridden: false,
      isBonusFree: false,
    });
  });

  it.each([
    ['piece', 'piece'],
    ['kg', 'kg'],
    ['KG', 'carton'],
    ['box', 'carton'],
    [undefined, 'carton'],
  ])('reads the unit %j as %s', (unit, expected) => {
    expect(invoiceLineFromRow({ unit }).unit).toBe(expected);
  });

  it('keeps quantityMilli on kg lines only', () => {
    expect(invoiceLineFromRow({ unit: 'kg', quantity_milli: 750 }).quantityMilli).toBe(750);
    expect(invoiceLineFromRow({ unit: 'kg' }).quantityMilli).toBe(0);
    expect(invoiceLineFromRow({ unit: 'carton', quantity_milli: 750 })).not.toHaveProperty('quantityMilli');
    expect(invoiceLineFromRow({ unit: 'piece', quantity_milli: 750 })).not.toHaveProperty('quantityMilli');
  });

  it('gives a bonus line no total and no override', () => {
    const line = invoiceLineFromRow({
      is_bonus_free: true,
      line_total_minor: 500,
      is_price_overridden: true,
    });
    expect(line).toMatchObject({ isBonusFree: true, lineTotalMinor: 0, isPriceOverridden: false });
  });

  it.each([
    [{ quantity: 0 }, 'quantity', 1],
    [{ quantity: '3.5' }, 'quantity', 4],
    [{ base_pieces: -2 }, 'basePieces', 0],
    [{ base_pieces: 0 }, 'basePieces', 0],
    [{ line_total_minor: -10 }, 'lineTotalMinor', 0],
    [{ product_name: 'fallback' }, 'productName', 'fallback'],
    [{ pieces_per_carton: 6 }, 'piecesPerCarton', 6],
  ] as const)('reads %j into %s = %j', (row, field, expected) => {
    expect(invoiceLineFromRow(row)[field]).toBe(expected);
  });
});

describe('invoiceReturnFromRow', () => {
  it.each([
    ['carton', 'carton'],
    ['kg', 'kg'],
    ['piece', 'piece'],
    ['crate', 'piece'],
    [undefined, 'piece'],
  ])('reads the unit %j as %s', (unit, expected) => {
    expect(invoiceReturnFromRow({ unit }).unit).toBe(expected);
  });

  it('reads a damaged kg return', () => {
    expect(
      invoiceReturnFromRow({
        id: 'r1',
        product_id: 'p2',
        product_name: 'لبنة',
        unit: 'kg',
        quantity: 1,
        quantity_milli: 1250,
        base_pieces: 1250,
        unit_price_minor: 800,
        line_total_minor: 1000,
        condition: 'damaged',
        reason: 'منتهية',
      }),
    ).toStrictEqual({
      id: 'r1',
      productId: 'p2',
      productName: 'لبنة',
      unit: 'kg',
      piecesPerCarton: 1,
      quantity: 1,
      quantityMilli: 1250,
      basePieces: 1250,
      unitPriceMinor: 800,
      lineTotalMinor: 1000,
      condition: 'damaged',
      reason: 'منتهية',
    });
  });

  it.each([
    ['damaged', 'damaged'],
    ['Damaged', 'sellable'],
    [undefined, 'sellable'],
  ])('reads the condition %j as %s', (condition, expected) => {
    expect(invoiceReturnFromRow({ condition }).condition).toBe(expected);
  });
});

describe('invoiceFromRow', () => {
  const row = {
    id: 'i1',
    invoice_number: 1042,
    invoice_code: 'DA7-1042',
    business_date: '2025-04-30',
    company_id: 'c',
    driver_id: 'd',
    customer_id: 'cu',
    driver_name_snapshot: 'سامي',
    customer_name_snapshot: 'بقالة',
    customer_area_snapshot: 'شهبا',
    currency: 'USD',
    exchange_rate_at_sale: 0,
    invoice_lines: [{ id: 'b', line_order: 2 }, { id: 'missing' }, 'junk', { id: 'a', line_order: 1 }],
    invoice_returns: [
      { id: 'r2', line_order: '5' },
      { id: 'r1', line_order: 3 },
    ],
    gross_sales_minor: 12000,
    returns_total_minor: 1000,
    net_total_minor: 11000,
    previous_balance_minor: -500,
    total_balance_before_pay_minor: 10500,
    paid_minor: 10000,
    split_paid_other_currency_minor: 0.4,
    new_balance_due_minor: 500,
    equivalent_syp: 1265000,
    equivalent_usd_cents: 11000,
    has_price_override: true,
    status: 'voided',
    voided_at: '2025-05-01T00:00:00Z',
    void_reason: 'خطأ',
    amendment_history: [{ at: 'x' }, 3],
    client_created_at: '2025-04-30T09:00:00Z',
    created_at: '2025-04-30T09:05:00Z',
  };

  it('orders lines by line_order with missing orders first, dropping non-objects', () => {
    const invoice = invoiceFromRow(row);
    expect(invoice.lines.map((line) => line.id)).toEqual(['missing', 'a', 'b']);
    expect(invoice.returns.map((line) => line.id)).toEqual(['r1', 'r2']);
  });

  it('reads the header fields', () => {
    const invoice = invoiceFromRow(row);
    expect(invoice).toMatchObject({
      invoiceNumber: 1042,
      invoiceCode: 'DA7-1042',
      businessDate: '2025-04-30',
      currency: 'USD',
      exchangeRateAtSale: 11500,
      previousBalanceMinor: -500,
      status: 'voided',
      voidedAt: '2025-05-01T00:00:00Z',
      voidReason: 'خطأ',
      amendmentHistory: [{ at: 'x' }],
      createdAt: '2025-04-30T09:00:00Z',
      syncState: 'synced',
    });
    expect(invoice).not.toHaveProperty('splitPaidOtherCurrencyMinor');
  });

  it.each([
    [{ split_paid_other_currency_minor: 250 }, 250],
    [{ split_paid_other_currency_minor: '0.6' }, 1],
    [{ split_paid_other_currency_minor: -20 }, undefined],
  ])('keeps the split payment of %j only when positive', (columns, expected) => {
    expect(invoiceFromRow(columns).splitPaidOtherCurrencyMinor).toBe(expected);
  });

  it('gives the defaults of an empty row', () => {
    expect(invoiceFromRow({})).toStrictEqual({
      id: '',
      invoiceNumber: 0,
      companyId: '',
      driverId: '',
      customerId: '',
      driverName: '',
      customerName: '',
      customerArea: '',
      currency: 'SYP',
      exchangeRateAtSale: 11500,
      lines: [],
      returns: [],
      grossSalesMinor: 0,
      returnsTotalMinor: 0,
      netTotalMinor: 0,
      previousBalanceMinor: 0,
      totalBalanceBeforePaymentMinor: 0,
      paidMinor: 0,
      newBalanceDueMinor: 0,
      equivalentSyp: 0,
      equivalentUsdCents: 0,
      hasPriceOverride: false,
      status: 'posted',
      createdAt: NOW,
      syncState: 'synced',
    });
  });

  it('falls back to created_at and posts anything but an exact "voided"', () => {
    expect(invoiceFromRow({ created_at: '2025-01-01T00:00:00Z', status: 'VOIDED' })).toMatchObject({
      createdAt: '2025-01-01T00:00:00Z',
      status: 'posted',
    });
  });

  it('leaves amendmentHistory absent when the column is no list', () => {
    expect(invoiceFromRow({ amendment_history: { at: 'x' } })).not.toHaveProperty('amendmentHistory');
    expect(invoiceFromRow({ amendment_history: [] }).amendmentHistory).toEqual([]);
  });
});
