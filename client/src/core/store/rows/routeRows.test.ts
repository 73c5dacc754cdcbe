import { describe, expect, it } from 'vitest';
import { ROW_TEST_NOW, freezeClockForEachTest } from '../../../test/fixedClock';
import { routePlanStopFromRow, routeVisitFromRow } from './routeRows';

const NOW = ROW_TEST_NOW;

freezeClockForEachTest();

describe('routePlanStopFromRow', () => {
  it.each([
    [3, 3],
    ['5', 5],
    [9, 6],
    [-2, 0],
    [2.5, 3],
    ['x', 0],
  ])('clamps the weekday %j to %s', (weekday, expected) => {
    expect(routePlanStopFromRow({ weekday }).weekday).toBe(expected);
  });

  it('reads a row', () => {
    expect(
      routePlanStopFromRow({
        id: 's',
        company_id: 'c',
        driver_id: 'd',
        customer_id: 'cu',
        weekday: 1,
        position: -3,
      }),
    ).toStrictEqual({
      id: 's',
      companyId: 'c',
      driverId: 'd',
      customerId: 'cu',
      weekday: 1,
      position: 0,
      updatedAt: NOW,
    });
  });
});

describe('routeVisitFromRow', () => {
  it('reads date_str, else visit_date, into both date fields', () => {
    expect(routeVisitFromRow({ date_str: '2025-04-30', visit_date: '2025-01-01' })).toMatchObject({
      dateStr: '2025-04-30',
      visitDate: '2025-04-30',
    });
    expect(routeVisitFromRow({ visit_date: '2025-01-01' })).toMatchObject({
      dateStr: '2025-01-01',
      visitDate: '2025-01-01',
    });
  });

  it('reads a complete row and drops an invalid position', () => {
    expect(
      routeVisitFromRow({
        id: 'v',
        company_id: 'c',
        driver_id: 'd',
        customer_id: 'cu',
        date_str: '2025-04-30',
        outcome: 'invoiced',
        invoice_id: 'i',
        note: 'تم',
        completed_at: '2025-04-30T09:00:00Z',
        lat: 32.7,
        lng: 'far',
        updated_at: '2025-04-30T09:01:00Z',
      }),
    ).toStrictEqual({
      id: 'v',
      companyId: 'c',
      driverId: 'd',
      customerId: 'cu',
      dateStr: '2025-04-30',
      visitDate: '2025-04-30',
      outcome: 'invoiced',
      invoiceId: 'i',
      note: 'تم',
      completedAt: '2025-04-30T09:00:00Z',
      lat: 32.7,
      updatedAt: '2025-04-30T09:01:00Z',
    });
  });

  it('defaults the outcome to pending', () => {
    expect(routeVisitFromRow({}).outcome).toBe('pending');
  });
});
