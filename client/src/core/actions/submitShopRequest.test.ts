import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { NO_SESSION, type WriteContext } from './writeContext';
import { ADD_SHOP_NOT_ALLOWED } from '../rules/permissions';
import { submitShopRequest, type ShopRequestInput } from './submitShopRequest';
import { payloadOf, testContext, testDriver } from './testContext';

let context: WriteContext;
beforeEach(() => {
  context = testContext('shop-request-test');
});
afterEach(() => context.db.delete());

const input: ShopRequestInput = {
  name: '  سوبرماركت الجبل ',
  ownerName: '  ',
  area: ' قنوات ',
  phone: ' 0933123456 ',
  currency: 'USD',
  lat: 32.75,
  lng: Number.NaN,
  note: ' قرب الجامع ',
};

describe('submitShopRequest', () => {
  it('stores a trimmed pending request with its outbox entry', async () => {
    const request = await submitShopRequest(context, input);
    expect(request).toMatchObject({
      companyId: 'co',
      requestedByDriver: 'drv',
      driverName: 'سامر',
      name: 'سوبرماركت الجبل',
      area: 'قنوات',
      phone: '0933123456',
      currency: 'USD',
      lat: 32.75,
      lng: 0,
      note: 'قرب الجامع',
      status: 'pending',
      createdAt: '2025-03-01T22:30:00.000Z',
      syncState: 'offline_saved',
    });
    expect(request).not.toHaveProperty('ownerName');
    expect(await context.db.shopRequests.get(request.id)).toEqual(request);
    const entries = await context.db.outbox.toArray();
    expect(entries.map((entry) => [entry.entityType, entry.entityId])).toEqual([
      ['shop_request', request.id],
    ]);
    expect(payloadOf(entries[0])).toEqual(request);
  });

  it.each([
    { name: 'no user', change: { user: null }, code: NO_SESSION },
    { name: 'no company', change: { company: null }, code: NO_SESSION },
    {
      name: 'a driver who may not add shops',
      change: { user: testDriver({ can_add_customers: false }) },
      code: ADD_SHOP_NOT_ALLOWED,
    },
  ])('refuses $name', async ({ change, code }) => {
    await expect(submitShopRequest({ ...context, ...change }, input)).rejects.toThrow(code);
    expect(await context.db.shopRequests.count()).toBe(0);
  });

  it('leaves nothing behind when the outbox write fails', async () => {
    vi.spyOn(context.db.outbox, 'add').mockImplementation(() => {
      throw new Error('disk full');
    });
    await expect(submitShopRequest(context, input)).rejects.toThrow('disk full');
    expect(await context.db.shopRequests.count()).toBe(0);
  });
});
