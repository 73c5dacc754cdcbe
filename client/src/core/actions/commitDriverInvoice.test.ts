import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  companyFromRow,
  customerFromRow,
  metaKeys,
  productFromRow,
  userFromRow,
  ZelvoraDatabase,
} from '../store';
import type { WriteContext } from './writeContext';
import { commitDriverInvoice, visitIdOf } from './commitDriverInvoice';
import { returnLine, saleLine } from '../rules/invoice/testLines';

const NOW = Date.parse('2025-03-01T22:30:00.000Z'); // already 2 March in the business zone
let db: ZelvoraDatabase;
let context: WriteContext;

beforeEach(async () => {
  db = new ZelvoraDatabase('commit-test');
  context = {
    db,
    now: () => NOW,
    user: userFromRow({ id: 'drv-00-7f', company_id: 'co', role: 'driver', full_name: 'سامر' }),
    company: companyFromRow({ id: 'co', active_exchange_rate: 11_500 }),
    isOnline: false,
  };
  await db.customers.put(
    customerFromRow({
      id: 'cu',
      company_id: 'co',
      name: 'بقالية',
      area: 'المزرعة',
      currency: 'SYP',
      balance_minor: 5_000,
    }),
  );
  await db.products.put(
    productFromRow({
      id: 'p-tea',
      company_id: 'co',
      name: 'شاي',
      warehouse_base_pieces: 10,
      warehouse_weight_milli: 0,
    }),
  );
  await db.posDrafts.put({ id: 'drv-00-7f_cu', payloadJson: '{}', updatedAt: 't' });
});
afterEach(() => db.delete());

const input = {
  customerId: 'cu',
  lines: [
    saleLine({ quantity: 3, basePieces: 3, lineTotalMinor: 3_000 }),
    saleLine({ id: 'b', isBonusFree: true, basePieces: 12, lineTotalMinor: 0 }),
  ],
  returns: [
    returnLine({ quantity: 2, basePieces: 2, lineTotalMinor: 2_000 }),
    returnLine({ id: 'r2', condition: 'damaged', basePieces: 1, lineTotalMinor: 1_000, reason: 'مكسور' }),
  ],
  paidMinor: 1_500.4,
};

describe('commitDriverInvoice', () => {
  it('stores the invoice with everything it touches in one go', async () => {
    const invoice = await commitDriverInvoice(context, input);
    expect(invoice).toMatchObject({
      invoiceNumber: 1001,
      invoiceCode: 'D7F-1001',
      businessDate: '2025-03-02',
      currency: 'SYP',
      driverName: 'سامر',
      customerArea: 'المزرعة',
      grossSalesMinor: 3_000,
      returnsTotalMinor: 3_000,
      netTotalMinor: 0,
      previousBalanceMinor: 5_000,
      paidMinor: 1_500,
      newBalanceDueMinor: 3_500,
      status: 'posted',
      syncState: 'offline_saved',
    });
    expect(await db.invoices.get(invoice.id)).toEqual(invoice);
    expect(await db.customers.get('cu')).toMatchObject({
      balanceMinor: 3_500,
      lastVisitAt: invoice.createdAt,
    });
    // 10 − 3 sold − 12 bonus + 2 sellable back: 3 short, as the server will count it.
    expect((await db.products.get('p-tea'))?.warehouseBasePieces).toBe(-3);
    expect(await db.damagedQuarantine.toArray()).toEqual([
      expect.objectContaining({
        invoiceId: invoice.id,
        basePieces: 1,
        valueMinor: 1_000,
        reason: 'مكسور',
        status: 'with_driver',
      }),
    ]);
    expect(await db.routeVisits.get(visitIdOf('drv-00-7f', '2025-03-02', 'cu'))).toMatchObject({
      outcome: 'invoiced',
      invoiceId: invoice.id,
      dateStr: '2025-03-02',
    });
    const [entry] = await db.outbox.toArray();
    expect(entry).toMatchObject({
      entityType: 'invoice',
      entityId: invoice.id,
      customerId: 'cu',
      actorUserId: 'drv-00-7f',
    });
    expect(JSON.parse(entry!.payloadJson)).toEqual(invoice);
    expect(await db.posDrafts.count()).toBe(0);
    expect((await db.meta.get(metaKeys.nextInvoiceNumber('co')))?.value).toBe('1002');
  });

  it('numbers on from the stored counter, restarting at 1001 below it', async () => {
    const key = metaKeys.nextInvoiceNumber('co');
    await db.meta.put({ key, value: '1500' });
    expect((await commitDriverInvoice(context, input)).invoiceNumber).toBe(1500);
    await db.meta.put({ key, value: '12' });
    expect((await commitDriverInvoice(context, input)).invoiceNumber).toBe(1001);
  });

  it('leaves nothing behind when a step inside the transaction fails', async () => {
    vi.spyOn(db.routeVisits, 'put').mockImplementation(() => {
      throw new Error('disk full');
    });
    await expect(commitDriverInvoice(context, input)).rejects.toThrow('disk full');
    expect([
      await db.invoices.count(),
      await db.outbox.count(),
      await db.damagedQuarantine.count(),
      await db.posDrafts.count(),
      (await db.customers.get('cu'))?.balanceMinor,
      (await db.products.get('p-tea'))?.warehouseBasePieces,
      await db.meta.count(),
    ]).toEqual([0, 0, 0, 1, 5_000, 10, 0]);
  });

  it.each([
    [
      '501 sale lines',
      { lines: Array.from({ length: 501 }, (_, at) => saleLine({ id: `l${at}` })) },
      'TOO_MANY_LINES',
    ],
    [
      '501 return lines',
      { returns: Array.from({ length: 501 }, (_, at) => returnLine({ id: `r${at}` })) },
      'TOO_MANY_RETURNS',
    ],
    [
      'a line of 1,000,000 pieces',
      { lines: [saleLine({ quantity: 1_000_000, basePieces: 1_000_000 })] },
      'LINE_QUANTITY_TOO_LARGE',
    ],
  ])('refuses %s before anything is written', async (_, change, code) => {
    await expect(commitDriverInvoice(context, { ...input, ...change })).rejects.toThrow(code);
    expect([
      await db.invoices.count(),
      await db.outbox.count(),
      await db.meta.count(),
      await db.posDrafts.count(),
      (await db.products.get('p-tea'))?.warehouseBasePieces,
    ]).toEqual([0, 0, 0, 1, 10]);
  });

  it('refuses an unknown customer and a missing session', async () => {
    await expect(commitDriverInvoice(context, { ...input, customerId: 'nobody' })).rejects.toThrow(
      'CUSTOMER_NOT_FOUND',
    );
    await expect(commitDriverInvoice({ ...context, company: null }, input)).rejects.toThrow('NO_SESSION');
    expect(await db.invoices.count()).toBe(0);
  });
});
