import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { testContext, testDriver, payloadOf } from './testContext';
import { INVALID_RATE, RATE_NOTE, updateCompanyExchangeRate } from './updateCompanyExchangeRate';
import type { WriteContext } from './writeContext';

let context: WriteContext;
beforeEach(async () => {
  context = testContext('rate-test', testDriver({ id: 'mgr', role: 'manager' }));
  await context.db.companies.put(context.company!);
});
afterEach(() => context.db.delete());

describe('updateCompanyExchangeRate', () => {
  it('stores the rounded rate and queues it with its note', async () => {
    const company = await updateCompanyExchangeRate(context, { rate: 12_650.4 });
    expect(company.activeExchangeRate).toBe(12_650);
    expect((await context.db.companies.get('co'))?.activeExchangeRate).toBe(12_650);
    const [entry] = await context.db.outbox.toArray();
    expect(entry).toMatchObject({ entityType: 'company_exchange_rate', entityId: 'co' });
    expect(payloadOf(entry)).toEqual({ activeExchangeRate: 12_650, note: RATE_NOTE });
  });

  it.each([99, 10_000_001, 0, Number.NaN])('refuses %s and writes nothing', async (rate) => {
    await expect(updateCompanyExchangeRate(context, { rate })).rejects.toThrow(INVALID_RATE);
    expect(await context.db.outbox.count()).toBe(0);
    expect((await context.db.companies.get('co'))?.activeExchangeRate).toBe(12_000);
  });
});
