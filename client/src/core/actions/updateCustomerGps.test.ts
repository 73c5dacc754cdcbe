import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { customerFromRow } from '../store';
import type { WriteContext } from './writeContext';
import { RELOCATE_NOT_ALLOWED } from '../rules/permissions';
import { updateCustomerGps } from './updateCustomerGps';
import { payloadOf, testContext, testDriver } from './testContext';

let context: WriteContext;
beforeEach(async () => {
  context = testContext('gps-test');
  await context.db.customers.bulkPut([
    customerFromRow({ id: 'placed', company_id: 'co', name: 'بقالية', area: 'عريقة', lat: 32.7, lng: 36.5 }),
    customerFromRow({ id: 'unplaced', company_id: 'co', name: 'كشك', area: '', lat: 0, lng: 0 }),
  ]);
});
afterEach(() => context.db.delete());

describe('updateCustomerGps', () => {
  it('moves the shop, keeps the old area when none is given and offers the old place back', async () => {
    const update = await updateCustomerGps(context, {
      customerId: 'placed',
      lat: 32.71,
      lng: 36.52,
      area: '  ',
    });
    expect(update).toEqual({ customerName: 'بقالية', previous: { lat: 32.7, lng: 36.5, area: 'عريقة' } });
    expect(await context.db.customers.get('placed')).toMatchObject({
      lat: 32.71,
      lng: 36.52,
      area: 'عريقة',
      updatedAt: '2025-03-01T22:30:00.000Z',
    });
    const [entry] = await context.db.outbox.toArray();
    expect(entry).toMatchObject({
      entityType: 'update_customer_gps',
      entityId: 'placed',
      customerId: 'placed',
    });
    expect(payloadOf(entry)).toEqual({ lat: 32.71, lng: 36.52, area: 'عريقة' });
  });

  it('offers no undo for a shop that had no position and leaves an empty area out', async () => {
    const update = await updateCustomerGps(context, { customerId: 'unplaced', lat: 32.6, lng: 36.4 });
    expect(update).toEqual({ customerName: 'كشك', previous: null });
    const [entry] = await context.db.outbox.toArray();
    expect(payloadOf(entry)).toEqual({ lat: 32.6, lng: 36.4 });
  });

  it('takes a given area, trimmed', async () => {
    await updateCustomerGps(context, { customerId: 'placed', lat: 32.8, lng: 36.6, area: ' المزرعة ' });
    expect((await context.db.customers.get('placed'))?.area).toBe('المزرعة');
  });

  it('calls a shop this device does not hold "المحل" and still queues the move', async () => {
    const update = await updateCustomerGps(context, { customerId: 'elsewhere', lat: 32.8, lng: 36.6 });
    expect(update).toEqual({ customerName: 'المحل', previous: null });
    expect(await context.db.outbox.count()).toBe(1);
  });

  it('undoing writes a second entry with the old values', async () => {
    const update = await updateCustomerGps(context, {
      customerId: 'placed',
      lat: 32.71,
      lng: 36.52,
      area: 'قنوات',
    });
    if (!update.previous) throw new Error('expected an earlier position');
    await updateCustomerGps(context, { customerId: 'placed', ...update.previous });
    expect(await context.db.customers.get('placed')).toMatchObject({ lat: 32.7, lng: 36.5, area: 'عريقة' });
    // The first entry was never tried, so the second one replaces it in the outbox.
    const entries = await context.db.outbox.toArray();
    expect(entries.map(payloadOf)).toEqual([{ lat: 32.7, lng: 36.5, area: 'عريقة' }]);
  });

  it.each([
    { name: 'no company', change: { company: null }, lat: 32.7, lng: 36.5, code: 'NO_SESSION' },
    { name: 'no user', change: { user: null }, lat: 32.7, lng: 36.5, code: 'NO_SESSION' },
    { name: 'a latitude out of range', change: {}, lat: 91, lng: 36.5, code: 'INVALID_COORDINATES' },
    { name: 'a longitude out of range', change: {}, lat: 32.7, lng: -180.5, code: 'INVALID_COORDINATES' },
    {
      name: 'a coordinate that is not finite',
      change: {},
      lat: Number.NaN,
      lng: 36.5,
      code: 'INVALID_COORDINATES',
    },
  ])('refuses $name with $code and moves nothing', async ({ change, lat, lng, code }) => {
    await expect(
      updateCustomerGps({ ...context, ...change }, { customerId: 'placed', lat, lng }),
    ).rejects.toThrow(new Error(code));
    expect(await context.db.outbox.count()).toBe(0);
    expect((await context.db.customers.get('placed'))?.lat).toBe(32.7);
  });

  it('refuses a driver who may not move shops', async () => {
    await expect(
      updateCustomerGps(
        { ...context, user: testDriver({ can_update_shop_gps: false }) },
        {
          customerId: 'placed',
          lat: 32.8,
          lng: 36.6,
        },
      ),
    ).rejects.toThrow(RELOCATE_NOT_ALLOWED);
  });

  it('leaves the shop where it was when the outbox write fails', async () => {
    vi.spyOn(context.db.outbox, 'add').mockImplementation(() => {
      throw new Error('disk full');
    });
    await expect(updateCustomerGps(context, { customerId: 'placed', lat: 32.8, lng: 36.6 })).rejects.toThrow(
      'disk full',
    );
    expect((await context.db.customers.get('placed'))?.lat).toBe(32.7);
  });
});
