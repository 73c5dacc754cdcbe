import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { WriteContext } from './writeContext';
import { payloadOf, testContext } from './testContext';
import { submitDriverEodSettlement } from './submitDriverEodSettlement';
import { collection, DAY, sale, settled, spending } from '../rules/testDocuments';

// The shared test clock reads 01:30 on DAY in the business zone; the documents are from the
// evening before in UTC, that is, early on DAY.
let context: WriteContext;
beforeEach(async () => {
  context = testContext('settlement-test');
  await context.db.invoices.bulkPut([
    sale(100_000, { id: 'i1', createdAt: '2025-03-01T21:10:00.000Z' }),
    sale(2_000, { id: 'i2', currency: 'USD', createdAt: '2025-03-01T21:20:00.000Z' }),
    sale(50_000, { id: 'i3', voided: true, createdAt: '2025-03-01T21:25:00.000Z' }),
  ]);
  await context.db.expenses.put(spending(120_000, { id: 'e1', createdAt: '2025-03-01T21:30:00.000Z' }));
});
afterEach(() => context.db.delete());

describe('submitDriverEodSettlement', () => {
  it('records the expected figures, the handed amounts and their differences with the outbox entry', async () => {
    const settlement = await submitDriverEodSettlement(context, {
      handedSyp: 0,
      handedUsdCents: 1_999.6,
      notes: '  نقص  ',
    });
    expect(settlement).toMatchObject({
      companyId: 'co',
      driverId: 'drv',
      driverName: 'سامر',
      dateStr: DAY,
      expectedSyp: -20_000,
      handedSyp: 0,
      varianceSyp: 20_000,
      expectedUsdCents: 2_000,
      handedUsdCents: 2_000,
      varianceUsdCents: 0,
      status: 'pending_manager',
      notes: 'نقص',
      createdAt: '2025-03-01T22:30:00.000Z',
      syncState: 'offline_saved',
    });
    expect(await context.db.settlements.get(settlement?.id ?? '')).toEqual(settlement);
    const entries = await context.db.outbox.toArray();
    expect(entries.map((entry) => [entry.entityType, entry.entityId])).toEqual([
      ['submit_settlement', settlement?.id],
    ]);
    expect(payloadOf(entries[0])).toEqual(settlement);
  });

  it('hands over nothing below zero', async () => {
    const settlement = await submitDriverEodSettlement(context, { handedSyp: -500, handedUsdCents: -1 });
    expect(settlement).toMatchObject({ handedSyp: 0, handedUsdCents: 0, varianceUsdCents: -2_000 });
    expect(settlement).not.toHaveProperty('notes');
  });

  it('after a standing settlement covers only what came later', async () => {
    await context.db.settlements.put(settled('s-early', 'approved', '2025-03-01T21:22:00.000Z'));
    await context.db.vouchers.put(collection(7_000, { id: 'v1', createdAt: '2025-03-01T22:00:00.000Z' }));
    const settlement = await submitDriverEodSettlement(context, { handedSyp: 0, handedUsdCents: 0 });
    // Left: the expense (21:30) and the voucher (22:00); the sales came before 21:22.
    expect(settlement).toMatchObject({ expectedSyp: 7_000 - 120_000, expectedUsdCents: 0 });
  });

  it('resubmitting after a dispute counts the whole day and supersedes the disputed one', async () => {
    await context.db.settlements.bulkPut([
      settled('s-disputed', 'disputed', '2025-03-01T21:40:00.000Z', 'المبلغ ناقص'),
      settled('s-other-day', 'disputed', '2025-03-01T08:00:00.000Z'),
    ]);
    await context.db.settlements.update('s-other-day', { dateStr: '2025-03-01' });
    const settlement = await submitDriverEodSettlement(context, { handedSyp: 0, handedUsdCents: 2_000 });
    expect(settlement).toMatchObject({ expectedSyp: -20_000, expectedUsdCents: 2_000 });
    expect(await context.db.settlements.get('s-disputed')).toMatchObject({
      status: 'superseded',
      updatedAt: '2025-03-01T22:30:00.000Z',
    });
    expect((await context.db.settlements.get('s-other-day'))?.status).toBe('disputed');
  });

  it.each([
    { name: 'no user', change: { user: null }, handedSyp: 1, handedUsdCents: 0, code: 'NO_SESSION' },
    {
      name: 'no company',
      change: { company: null },
      handedSyp: 1,
      handedUsdCents: 0,
      code: 'NO_SESSION',
    },
    {
      name: 'pounds that are not finite',
      change: {},
      handedSyp: Number.NaN,
      handedUsdCents: 0,
      code: 'INVALID_AMOUNT',
    },
    {
      name: 'dollars that are not finite',
      change: {},
      handedSyp: 0,
      handedUsdCents: Infinity,
      code: 'INVALID_AMOUNT',
    },
  ])('refuses $name with $code and writes nothing', async ({ change, handedSyp, handedUsdCents, code }) => {
    await expect(
      submitDriverEodSettlement({ ...context, ...change }, { handedSyp, handedUsdCents }),
    ).rejects.toThrow(new Error(code));
    expect(await context.db.settlements.count()).toBe(0);
    expect(await context.db.outbox.count()).toBe(0);
  });

  it('leaves nothing behind, the disputed one included, when the outbox write fails', async () => {
    await context.db.settlements.put(settled('s-disputed', 'disputed', '2025-03-01T21:40:00.000Z'));
    vi.spyOn(context.db.outbox, 'add').mockImplementation(() => {
      throw new Error('disk full');
    });
    await expect(submitDriverEodSettlement(context, { handedSyp: 0, handedUsdCents: 0 })).rejects.toThrow(
      'disk full',
    );
    expect(await context.db.settlements.toArray()).toEqual([expect.objectContaining({ status: 'disputed' })]);
  });
});
