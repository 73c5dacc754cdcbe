import { describe, expect, it } from 'vitest';
import { ROW_TEST_NOW, freezeClockForEachTest } from '../../../test/fixedClock';
import { damagedItemFromRow, expenseFromRow, settlementFromRow, voucherFromRow } from './moneyRows';

const NOW = ROW_TEST_NOW;

freezeClockForEachTest();

describe('voucherFromRow', () => {
  it('reads a driver voucher', () => {
    expect(
      voucherFromRow({
        id: 'v',
        voucher_number: 'RV-ABCDEF',
        business_date: '2025-04-30',
        company_id: 'c',
        customer_id: 'cu',
        customer_name_snapshot: 'بقالة',
        collected_by_user_id: 'd',
        collected_by_name_snapshot: 'سامي',
        source: 'driver',
        currency: 'USD',
        amount_minor: '2500',
        exchange_rate_at_collection: 12000.4,
        status: 'posted',
        notes: 'دفعة',
        created_at: '2025-04-30T10:00:00Z',
        updated_at: '2025-04-30T10:01:00Z',
      }),
    ).toStrictEqual({
      id: 'v',
      voucherNumber: 'RV-ABCDEF',
      businessDate: '2025-04-30',
      companyId: 'c',
      customerId: 'cu',
      customerName: 'بقالة',
      collectedByUserId: 'd',
      collectedByName: 'سامي',
      source: 'driver',
      currency: 'USD',
      amountMinor: 2500,
      exchangeRateAtCollection: 12000,
      status: 'posted',
      notes: 'دفعة',
      createdAt: '2025-04-30T10:00:00Z',
      updatedAt: '2025-04-30T10:01:00Z',
      syncState: 'synced',
    });
  });

  it.each([
    [
      {},
      {
        source: 'manager_hq',
        status: 'posted',
        amountMinor: 0,
        exchangeRateAtCollection: 11500,
        createdAt: NOW,
      },
    ],
    [
      { source: 'Driver', status: 'voided', amount_minor: -3 },
      { source: 'manager_hq', status: 'voided', amountMinor: 0 },
    ],
  ])('reads %j', (row, expected) => {
    expect(voucherFromRow(row)).toMatchObject(expected);
  });
});

describe('expenseFromRow', () => {
  it.each([
    ['fuel', 'fuel'],
    ['maintenance', 'maintenance'],
    ['food', 'food'],
    ['other', 'other'],
    ['tolls', 'fuel'],
    [undefined, 'fuel'],
  ])('reads the category %j as %s', (category, expected) => {
    expect(expenseFromRow({ category }).category).toBe(expected);
  });

  it('gives the defaults of an empty row', () => {
    expect(expenseFromRow({})).toStrictEqual({
      id: '',
      companyId: '',
      driverId: '',
      category: 'fuel',
      description: '',
      currency: 'SYP',
      amountMinor: 0,
      status: 'posted',
      createdAt: NOW,
      syncState: 'synced',
    });
  });
});

describe('damagedItemFromRow', () => {
  it('reads the review columns before the older resolution columns', () => {
    expect(
      damagedItemFromRow({
        id: 'q',
        company_id: 'c',
        driver_id: 'd',
        product_id: 'p',
        customer_id: 'cu',
        invoice_id: 'i',
        base_pieces: 1250,
        currency: 'USD',
        value_minor: 400,
        reason: 'تالف',
        status: 'written_off',
        reviewed_at: '2025-04-02T00:00:00Z',
        resolved_at: '2025-01-01T00:00:00Z',
        reviewed_by: 'm',
        resolution_notes: 'old',
        notes: 'شطب',
        created_at: '2025-04-01T00:00:00Z',
      }),
    ).toStrictEqual({
      id: 'q',
      companyId: 'c',
      driverId: 'd',
      productId: 'p',
      customerId: 'cu',
      invoiceId: 'i',
      basePieces: 1250,
      currency: 'USD',
      valueMinor: 400,
      reason: 'تالف',
      status: 'written_off',
      resolvedAt: '2025-04-02T00:00:00Z',
      resolvedBy: 'm',
      resolutionNotes: 'شطب',
      syncState: 'synced',
      createdAt: '2025-04-01T00:00:00Z',
    });
  });

  it('falls back to the resolution columns and defaults the status', () => {
    expect(
      damagedItemFromRow({ resolved_at: 't', resolved_by: 'u', resolution_notes: 'n', base_pieces: -4 }),
    ).toMatchObject({
      status: 'with_driver',
      resolvedAt: 't',
      resolvedBy: 'u',
      resolutionNotes: 'n',
      basePieces: 0,
    });
  });
});

describe('settlementFromRow', () => {
  it.each([
    {
      name: 'computes a missing variance from expected and handed',
      row: { expected_syp: 1000, handed_syp: 900, expected_usd_cents: 500, handed_usd_cents: 700 },
      expected: { varianceSyp: -100, varianceUsdCents: 200 },
    },
    {
      name: 'keeps a stored variance',
      row: { expected_syp: 1000, handed_syp: 900, variance_syp: 0 },
      expected: { varianceSyp: 0 },
    },
    {
      name: 'computes the variance when the stored one is unreadable',
      row: { expected_syp: '1000', handed_syp: '1500', variance_syp: 'n/a' },
      expected: { varianceSyp: 500 },
    },
    {
      name: 'never reads a negative hand-over',
      row: { expected_syp: -200, handed_syp: -50 },
      expected: { expectedSyp: -200, handedSyp: 0, varianceSyp: 200 },
    },
  ])('$name', ({ row, expected }) => {
    expect(settlementFromRow(row)).toMatchObject(expected);
  });

  it.each([
    ['approved', 'approved'],
    ['disputed', 'disputed'],
    ['superseded', 'superseded'],
    ['closed', 'pending_manager'],
    [null, 'pending_manager'],
  ])('reads the status %j as %s', (status, expected) => {
    expect(settlementFromRow({ status }).status).toBe(expected);
  });

  it('gives the defaults of an empty row', () => {
    expect(settlementFromRow({})).toStrictEqual({
      id: '',
      companyId: '',
      driverId: '',
      driverName: '',
      dateStr: '',
      expectedSyp: 0,
      handedSyp: 0,
      varianceSyp: 0,
      expectedUsdCents: 0,
      handedUsdCents: 0,
      varianceUsdCents: 0,
      status: 'pending_manager',
      createdAt: NOW,
      syncState: 'synced',
    });
  });
});
