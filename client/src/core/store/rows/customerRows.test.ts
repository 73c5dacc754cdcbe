import { describe, expect, it } from 'vitest';
import { ROW_TEST_NOW, freezeClockForEachTest } from '../../../test/fixedClock';
import { customerFromRow, shopRequestFromRow } from './customerRows';

const NOW = ROW_TEST_NOW;

freezeClockForEachTest();

describe('customerFromRow', () => {
  it('reads a complete row', () => {
    expect(
      customerFromRow({
        id: 'cu',
        company_id: 'c',
        name: 'بقالة النور',
        owner_name: 'أبو علي',
        area: 'شهبا',
        phone: '0944',
        currency: 'USD',
        balance_minor: '-1250',
        credit_limit_minor: 50000,
        lat: 32.85,
        lng: '36.63',
        assigned_driver_id: 'd1',
        visit_days: ['sat', 'SUN', 3, 'fri'],
        sort_order: 4,
        last_visit_at: '2025-04-30T10:00:00Z',
        notes: 'يفتح متأخراً',
        is_active: false,
        updated_at: '2025-04-30T11:00:00Z',
      }),
    ).toStrictEqual({
      id: 'cu',
      companyId: 'c',
      name: 'بقالة النور',
      ownerName: 'أبو علي',
      area: 'شهبا',
      phone: '0944',
      currency: 'USD',
      balanceMinor: -1250,
      creditLimitMinor: 50000,
      lat: 32.85,
      lng: 36.63,
      assignedDriverId: 'd1',
      visitDays: ['sat', 'fri'],
      sortOrder: 4,
      lastVisitAt: '2025-04-30T10:00:00Z',
      notes: 'يفتح متأخراً',
      isActive: false,
      updatedAt: '2025-04-30T11:00:00Z',
    });
  });

  it('gives defaults for an empty row', () => {
    expect(customerFromRow('nothing')).toStrictEqual({
      id: '',
      companyId: '',
      name: '',
      area: '',
      phone: '',
      currency: 'SYP',
      balanceMinor: 0,
      lat: 0,
      lng: 0,
      assignedDriverId: '',
      visitDays: [],
      sortOrder: 0,
      isActive: true,
    });
  });

  it.each([
    [{ visit_days: 'sat,sun' }, []],
    [{ visit_days: null }, []],
    [{ visit_days: ['mon', 'mon', 'xyz'] }, ['mon', 'mon']],
  ])('reads visit days %j as %j', (row, expected) => {
    expect(customerFromRow(row).visitDays).toEqual(expected);
  });

  it.each([
    [{ lat: 95, lng: 200 }, 0, 0],
    [{ lat: 'x', lng: null }, 0, 0],
    [{ lat: -90, lng: 180 }, -90, 180],
  ])('reads position %j as (%s, %s)', (row, lat, lng) => {
    expect(customerFromRow(row)).toMatchObject({ lat, lng });
  });

  it.each([null, -1, 'none'])('leaves the credit limit %j absent', (value) => {
    expect(customerFromRow({ credit_limit_minor: value })).not.toHaveProperty('creditLimitMinor');
  });
});

describe('shopRequestFromRow', () => {
  it('reads a row and marks it synced', () => {
    expect(
      shopRequestFromRow({
        id: 'r',
        company_id: 'c',
        requested_by_driver: 'd',
        driver_name: 'سامي',
        name: 'محل جديد',
        area: 'صلخد',
        phone: '0955',
        owner_name: 'ليلى',
        currency: 'USD',
        lat: 32.49,
        lng: 36.71,
        note: 'قرب الجامع',
        status: 'approved',
        approved_customer_id: 'cu9',
        created_at: '2025-04-01T00:00:00Z',
        updated_at: '2025-04-02T00:00:00Z',
      }),
    ).toStrictEqual({
      id: 'r',
      companyId: 'c',
      requestedByDriver: 'd',
      driverName: 'سامي',
      name: 'محل جديد',
      area: 'صلخد',
      phone: '0955',
      ownerName: 'ليلى',
      currency: 'USD',
      lat: 32.49,
      lng: 36.71,
      note: 'قرب الجامع',
      status: 'approved',
      approvedCustomerId: 'cu9',
      createdAt: '2025-04-01T00:00:00Z',
      updatedAt: '2025-04-02T00:00:00Z',
      syncState: 'synced',
    });
  });

  it.each([
    ['rejected', 'rejected'],
    ['done', 'pending'],
    [undefined, 'pending'],
  ])('reads the status %j as %s', (status, expected) => {
    expect(shopRequestFromRow({ status }).status).toBe(expected);
  });

  it('defaults the creation time to now', () => {
    expect(shopRequestFromRow({}).createdAt).toBe(NOW);
  });
});
