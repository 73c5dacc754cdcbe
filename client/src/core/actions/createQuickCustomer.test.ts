import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Customer } from '../store';
import { NO_SESSION, type WriteContext } from './writeContext';
import { createQuickCustomer, type QuickCustomerInput } from './createQuickCustomer';
import { ADD_SHOP_NOT_ALLOWED } from '../rules/permissions';
import { payloadOf, testContext, testDriver } from './testContext';

let context: WriteContext;
beforeEach(() => {
  context = testContext('quick-customer-test');
});
afterEach(() => context.db.delete());

const input: QuickCustomerInput = {
  name: ' محل الوفاء ',
  ownerName: ' أبو سامي ',
  area: ' شهبا ',
  phone: ' 0944 000 111 ',
  currency: 'SYP',
  lat: Number.POSITIVE_INFINITY,
  lng: 36.6,
};

describe('createQuickCustomer', () => {
  it('stores an active customer of the driver with its outbox entry', async () => {
    const customer = await createQuickCustomer(context, input);
    expect(customer).toMatchObject({
      companyId: 'co',
      name: 'محل الوفاء',
      ownerName: 'أبو سامي',
      area: 'شهبا',
      phone: '0944 000 111',
      currency: 'SYP',
      balanceMinor: 0,
      lat: 0,
      lng: 36.6,
      assignedDriverId: 'drv',
      visitDays: [],
      sortOrder: 99,
      isActive: true,
      updatedAt: '2025-03-01T22:30:00.000Z',
    });
    expect(await context.db.customers.get(customer.id)).toEqual(customer);
    const [entry] = await context.db.outbox.toArray();
    expect(entry).toMatchObject({ entityType: 'customer', entityId: customer.id, customerId: customer.id });
    expect(payloadOf(entry)).toEqual(customer);
  });

  interface AssignCase {
    name: string;
    user: ReturnType<typeof testDriver>;
    given: Pick<QuickCustomerInput, 'assignedDriverId' | 'visitDays'>;
    expected: Partial<Customer>;
  }
  it.each<AssignCase>([
    {
      name: 'a driver, unassigned',
      user: testDriver(),
      given: {},
      expected: { assignedDriverId: 'drv', visitDays: [] },
    },
    {
      name: 'a manager, unassigned',
      user: testDriver({ id: 'mgr', role: 'manager' }),
      given: {},
      expected: { assignedDriverId: '', visitDays: [] },
    },
    {
      name: 'a manager naming the driver and days',
      user: testDriver({ id: 'mgr', role: 'manager' }),
      given: { assignedDriverId: 'd2', visitDays: ['sat', 'tue'] },
      expected: { assignedDriverId: 'd2', visitDays: ['sat', 'tue'] },
    },
  ])('assigns for $name', async ({ user, given, expected }) => {
    const customer = await createQuickCustomer({ ...context, user }, { ...input, ...given });
    expect(customer).toMatchObject(expected);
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
    await expect(createQuickCustomer({ ...context, ...change }, input)).rejects.toThrow(code);
    expect(await context.db.customers.count()).toBe(0);
  });

  it('leaves nothing behind when the outbox write fails', async () => {
    vi.spyOn(context.db.outbox, 'add').mockImplementation(() => {
      throw new Error('disk full');
    });
    await expect(createQuickCustomer(context, input)).rejects.toThrow('disk full');
    expect(await context.db.customers.count()).toBe(0);
  });
});
