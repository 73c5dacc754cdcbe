import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { customerFromRow } from '../store';
import { INVALID_AMOUNT, NO_SESSION, type WriteContext } from './writeContext';
import {
  CUSTOMER_NOT_FOUND,
  recordDriverPaymentVoucher,
  voucherNumberOf,
} from './recordDriverPaymentVoucher';
import { COLLECTION_NOT_ALLOWED } from '../rules/permissions';
import { payloadOf, testContext, testDriver } from './testContext';

let context: WriteContext;

beforeEach(async () => {
  context = testContext('voucher-test');
  await context.db.customers.put(
    customerFromRow({
      id: 'cu',
      company_id: 'co',
      name: 'بقالية الأمل',
      currency: 'SYP',
      balance_minor: 3_000,
    }),
  );
});
afterEach(() => context.db.delete());

describe('recordDriverPaymentVoucher', () => {
  it('writes the voucher, lowers the balance past zero and queues the voucher itself', async () => {
    const voucher = await recordDriverPaymentVoucher(context, {
      customerId: 'cu',
      amountMinor: 5_000,
      notes: '  دفعة  ',
    });
    expect(voucher).toMatchObject({
      voucherNumber: voucherNumberOf(voucher.id),
      businessDate: '2025-03-02',
      companyId: 'co',
      customerId: 'cu',
      customerName: 'بقالية الأمل',
      collectedByUserId: 'drv',
      collectedByName: 'سامر',
      source: 'driver',
      currency: 'SYP',
      amountMinor: 5_000,
      exchangeRateAtCollection: 12_000,
      notes: 'دفعة',
      createdAt: '2025-03-01T22:30:00.000Z',
      syncState: 'offline_saved',
    });
    expect(voucher.voucherNumber).toBe(`RV-${voucher.id.slice(0, 6).toUpperCase()}`);
    expect(await context.db.vouchers.get(voucher.id)).toEqual(voucher);
    expect(await context.db.customers.get('cu')).toMatchObject({
      balanceMinor: -2_000,
      lastVisitAt: voucher.createdAt,
    });
    const [entry, ...more] = await context.db.outbox.toArray();
    expect(more).toHaveLength(0);
    expect(entry).toMatchObject({ entityType: 'driver_voucher', entityId: voucher.id, customerId: 'cu' });
    expect(payloadOf(entry)).toEqual(voucher);
  });

  it('is "syncing" when online and rounds the amount', async () => {
    const voucher = await recordDriverPaymentVoucher(
      { ...context, isOnline: true },
      {
        customerId: 'cu',
        amountMinor: 999.6,
      },
    );
    expect(voucher).toMatchObject({ amountMinor: 1_000, syncState: 'syncing' });
    expect(voucher).not.toHaveProperty('notes');
  });

  it.each([
    { name: 'no user', change: { user: null }, amount: 100, code: NO_SESSION },
    { name: 'no company', change: { company: null }, amount: 100, code: NO_SESSION },
    {
      name: 'a driver without the collection right',
      change: { user: testDriver({ can_collect_debt_only: false }) },
      amount: 100,
      code: COLLECTION_NOT_ALLOWED,
    },
    { name: 'zero', change: {}, amount: 0, code: INVALID_AMOUNT },
    { name: 'a fraction rounding to zero', change: {}, amount: 0.4, code: INVALID_AMOUNT },
    { name: 'a negative amount', change: {}, amount: -50, code: INVALID_AMOUNT },
    { name: 'not a number', change: {}, amount: Number.NaN, code: INVALID_AMOUNT },
    { name: 'infinity', change: {}, amount: Number.POSITIVE_INFINITY, code: INVALID_AMOUNT },
  ])('refuses $name with $code and writes nothing', async ({ change, amount, code }) => {
    await expect(
      recordDriverPaymentVoucher({ ...context, ...change }, { customerId: 'cu', amountMinor: amount }),
    ).rejects.toThrow(code);
    expect(await context.db.vouchers.count()).toBe(0);
    expect(await context.db.outbox.count()).toBe(0);
    expect((await context.db.customers.get('cu'))?.balanceMinor).toBe(3_000);
  });

  it('lets a manager collect whatever the driver flags say', async () => {
    const manager = testDriver({ id: 'mgr', role: 'manager', can_collect_debt_only: false });
    const voucher = await recordDriverPaymentVoucher(
      { ...context, user: manager },
      {
        customerId: 'cu',
        amountMinor: 100,
      },
    );
    expect(voucher.collectedByUserId).toBe('mgr');
  });

  it('refuses an unknown customer', async () => {
    await expect(
      recordDriverPaymentVoucher(context, { customerId: 'nobody', amountMinor: 100 }),
    ).rejects.toThrow(CUSTOMER_NOT_FOUND);
    expect(await context.db.vouchers.count()).toBe(0);
  });

  it('leaves nothing behind when the outbox write fails', async () => {
    vi.spyOn(context.db.outbox, 'add').mockImplementation(() => {
      throw new Error('disk full');
    });
    await expect(recordDriverPaymentVoucher(context, { customerId: 'cu', amountMinor: 100 })).rejects.toThrow(
      'disk full',
    );
    expect(await context.db.vouchers.count()).toBe(0);
    expect((await context.db.customers.get('cu'))?.balanceMinor).toBe(3_000);
  });
});
