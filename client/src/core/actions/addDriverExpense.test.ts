import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { WriteContext } from './writeContext';
import { payloadOf, testContext } from './testContext';
import { addDriverExpense, type ExpenseInput } from './addDriverExpense';

let context: WriteContext;
beforeEach(() => {
  context = testContext('expense-test');
});
afterEach(() => context.db.delete());

const input: ExpenseInput = {
  category: 'fuel',
  description: 'وقود السيارة',
  currency: 'SYP',
  amountMinor: 25_000.4,
};

describe('addDriverExpense', () => {
  it("stores the rounded expense on today's business date with its outbox entry", async () => {
    const expense = await addDriverExpense({ ...context, isOnline: true }, input);
    expect(expense).toMatchObject({
      companyId: 'co',
      driverId: 'drv',
      businessDate: '2025-03-02',
      category: 'fuel',
      description: 'وقود السيارة',
      currency: 'SYP',
      amountMinor: 25_000,
      createdAt: '2025-03-01T22:30:00.000Z',
      syncState: 'syncing',
    });
    expect(await context.db.expenses.get(expense?.id ?? '')).toEqual(expense);
    const entries = await context.db.outbox.toArray();
    expect(entries.map((entry) => [entry.entityType, entry.entityId])).toEqual([['expense', expense?.id]]);
    expect(payloadOf(entries[0])).toEqual(expense);
  });

  it.each([
    { name: 'zero', change: {}, amount: 0, code: 'INVALID_AMOUNT' },
    { name: 'an amount rounding to zero', change: {}, amount: 0.49, code: 'INVALID_AMOUNT' },
    { name: 'a negative amount', change: {}, amount: -10, code: 'INVALID_AMOUNT' },
    { name: 'an amount that is not finite', change: {}, amount: Number.NaN, code: 'INVALID_AMOUNT' },
    { name: 'no user', change: { user: null }, amount: 100, code: 'NO_SESSION' },
    { name: 'no company', change: { company: null }, amount: 100, code: 'NO_SESSION' },
  ])('refuses $name with $code and writes nothing', async ({ change, amount, code }) => {
    await expect(
      addDriverExpense({ ...context, ...change }, { ...input, amountMinor: amount }),
    ).rejects.toThrow(new Error(code));
    expect(await context.db.expenses.count()).toBe(0);
    expect(await context.db.outbox.count()).toBe(0);
  });

  it('leaves nothing behind when the outbox write fails', async () => {
    vi.spyOn(context.db.outbox, 'add').mockImplementation(() => {
      throw new Error('disk full');
    });
    await expect(addDriverExpense(context, input)).rejects.toThrow('disk full');
    expect(await context.db.expenses.count()).toBe(0);
  });
});
