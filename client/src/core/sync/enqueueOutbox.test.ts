import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { ZelvoraDatabase } from '../store';
import { enqueueOutbox, type OutboxRequest } from './enqueueOutbox';
import { markSending } from './sendingNow';

let db: ZelvoraDatabase;

beforeEach(() => {
  db = new ZelvoraDatabase('enqueue-test');
});
afterEach(async () => {
  markSending(null);
  await db.delete();
});

const rate = (value: number): OutboxRequest => ({
  companyId: 'company-1',
  actorUserId: 'manager-1',
  entityType: 'company_exchange_rate',
  entityId: 'company-1',
  payload: { activeExchangeRate: value, note: `rate ${value}` },
});
const sale = (id: string): OutboxRequest => ({
  companyId: 'company-1',
  actorUserId: 'manager-1',
  entityType: 'invoice',
  entityId: id,
  customerId: 'customer-1',
  payload: { id, customerId: 'customer-1' },
});
const permission = (fields: Record<string, unknown>): OutboxRequest => ({
  companyId: 'company-1',
  entityType: 'driver_permissions',
  entityId: 'driver-1',
  payload: { driverId: 'driver-1', ...fields },
});

async function enqueueAll(requests: OutboxRequest[]) {
  for (const request of requests) {
    await db.transaction('rw', db.outbox, () => enqueueOutbox(db, request));
  }
  const entries = await db.outbox.orderBy('id').toArray();
  return entries.map((entry) => ({
    kind: entry.entityType,
    payload: JSON.parse(entry.payloadJson) as unknown,
  }));
}

describe('enqueueOutbox coalescing', () => {
  it.each([
    {
      name: 'three rate changes leave one entry with the last rate',
      requests: [rate(11_000), rate(12_000), rate(13_000)],
      expected: [
        { kind: 'company_exchange_rate', payload: { activeExchangeRate: 13_000, note: 'rate 13000' } },
      ],
    },
    {
      name: 'a sale between two rate changes keeps both rates around it',
      requests: [rate(11_000), sale('inv-1'), rate(13_000)],
      expected: [
        { kind: 'company_exchange_rate', payload: { activeExchangeRate: 11_000, note: 'rate 11000' } },
        { kind: 'invoice', payload: { id: 'inv-1', customerId: 'customer-1' } },
        { kind: 'company_exchange_rate', payload: { activeExchangeRate: 13_000, note: 'rate 13000' } },
      ],
    },
    {
      name: 'two permission edits merge their fields',
      requests: [permission({ canOverridePrice: true }), permission({ maxOverridePercent: 12.5 })],
      expected: [
        {
          kind: 'driver_permissions',
          payload: { driverId: 'driver-1', canOverridePrice: true, maxOverridePercent: 12.5 },
        },
      ],
    },
    {
      name: 'a later permission edit overrides the same field',
      requests: [
        permission({ maxOverridePercent: 5, canAddCustomers: true }),
        permission({ maxOverridePercent: 0 }),
      ],
      expected: [
        {
          kind: 'driver_permissions',
          payload: { driverId: 'driver-1', maxOverridePercent: 0, canAddCustomers: true },
        },
      ],
    },
    {
      name: 'sales are never coalesced',
      requests: [sale('inv-1'), sale('inv-1')],
      expected: [
        { kind: 'invoice', payload: { id: 'inv-1', customerId: 'customer-1' } },
        { kind: 'invoice', payload: { id: 'inv-1', customerId: 'customer-1' } },
      ],
    },
  ])('$name', async ({ requests, expected }) => {
    expect(await enqueueAll(requests)).toEqual(expected);
  });

  it('never coalesces into an entry already tried, failed for good, or being sent', async () => {
    await enqueueAll([rate(1), rate(2), rate(3)]);
    const [only] = await db.outbox.toArray();
    await db.outbox.update(only!.id, { attempts: 1 });
    await enqueueAll([rate(4)]);
    const [, second] = await db.outbox.orderBy('id').toArray();
    await db.outbox.update(second!.id, { permanentFailure: true });
    await enqueueAll([rate(5)]);
    const third = (await db.outbox.orderBy('id').toArray())[2]!;
    markSending(third.id);
    const rates = await enqueueAll([rate(6)]);
    expect(
      rates.map((entry) => (entry.payload as { activeExchangeRate: number }).activeExchangeRate),
    ).toEqual([3, 4, 5, 6]);
  });

  it('keeps entries of another company or entity apart', async () => {
    const other = { ...rate(2), companyId: 'company-2', entityId: 'company-2' };
    const gps = (customer: string, lat: number): OutboxRequest => ({
      companyId: 'company-1',
      entityType: 'update_customer_gps',
      entityId: customer,
      payload: { lat, lng: 36.5 },
    });
    const entries = await enqueueAll([rate(1), other, gps('c1', 32.1), gps('c2', 32.2), gps('c1', 32.3)]);
    expect(entries.map((entry) => entry.payload)).toEqual([
      { activeExchangeRate: 1, note: 'rate 1' },
      { activeExchangeRate: 2, note: 'rate 2' },
      { lat: 32.2, lng: 36.5 },
      { lat: 32.3, lng: 36.5 },
    ]);
  });

  it('writes a fresh untried entry with the given fields', async () => {
    const id = await db.transaction('rw', db.outbox, () =>
      enqueueOutbox(db, sale('inv-9'), () => 1_700_000_000_000),
    );
    expect(await db.outbox.get(id)).toEqual({
      id,
      companyId: 'company-1',
      actorUserId: 'manager-1',
      entityType: 'invoice',
      entityId: 'inv-9',
      customerId: 'customer-1',
      payloadJson: '{"id":"inv-9","customerId":"customer-1"}',
      createdAt: '2023-11-14T22:13:20.000Z',
      attempts: 0,
      nextRetryAt: 0,
      permanentFailure: false,
    });
  });
});
