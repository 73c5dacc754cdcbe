import { describe, expect, it } from 'vitest';
import {
  customersWithinRadius,
  nearestCustomer,
  orderByNearestNeighbour,
  type PositionedCustomer,
} from './nearbyCustomers';

// Points along one meridian: 0.001° of latitude is about 111 m.
const at = (id: string, latOffset: number, extra: Partial<PositionedCustomer> = {}): PositionedCustomer => ({
  id,
  lat: 32.7 + latOffset,
  lng: 36.5,
  ...extra,
});
const noPosition = (id: string): PositionedCustomer => ({ id, lat: 0, lng: 0 });

describe('nearestCustomer', () => {
  it('finds the nearest positioned customer with distance and travel time', () => {
    const found = nearestCustomer([noPosition('x'), at('far', 0.1), at('near', 0.01)], {
      lat: 32.7,
      lng: 36.5,
    });
    expect(found?.customer.id).toBe('near');
    expect(found?.distanceKm).toBeCloseTo(1.112, 2);
    expect(found?.etaMinutes).toBe(2);
  });

  it('keeps the first of equally near customers', () => {
    expect(nearestCustomer([at('a', 0.01), at('b', -0.01)], { lat: 32.7, lng: 36.5 })?.customer.id).toBe('a');
  });

  it.each([
    ['an invalid point', [at('a', 0)], { lat: 0, lng: 0 }],
    ['no positioned customer', [noPosition('a')], { lat: 32.7, lng: 36.5 }],
    ['no customers', [], { lat: 32.7, lng: 36.5 }],
  ])('answers none for %s', (_, customers, point) => {
    expect(nearestCustomer(customers, point)).toBeNull();
  });
});

describe('orderByNearestNeighbour', () => {
  it('goes each time to the nearest remaining stop, unpositioned ones last', () => {
    const customers = [
      at('start', 0),
      at('c', 0.03),
      noPosition('u1'),
      at('a', 0.01),
      at('d', -0.005),
      noPosition('u2'),
      at('b', 0.02),
    ];
    expect(orderByNearestNeighbour(customers, 'start')).toEqual(['start', 'd', 'a', 'b', 'c', 'u1', 'u2']);
  });

  it('keeps the given order of the rest when the start has no position', () => {
    const customers = [at('c', 0.03), noPosition('start'), noPosition('u'), at('a', 0.01)];
    expect(orderByNearestNeighbour(customers, 'start')).toEqual(['start', 'c', 'a', 'u']);
  });

  it('answers every id in the given order for an unknown start', () => {
    expect(orderByNearestNeighbour([at('b', 0.02), at('a', 0.01)], 'missing')).toEqual(['b', 'a']);
  });

  it('breaks ties by the given order', () => {
    expect(orderByNearestNeighbour([at('s', 0), at('north', 0.01), at('south', -0.01)], 's')).toEqual([
      's',
      'north',
      'south',
    ]);
  });
});

describe('customersWithinRadius', () => {
  const customers = [
    at('at-40m', 0.00036),
    at('at-20m', -0.00018),
    at('at-120m', 0.00108),
    at('inactive', 0.0001, { isActive: false }),
    at('self', 0),
    noPosition('unplaced'),
    null,
    undefined,
  ];

  it('keeps active, positioned customers within the radius, nearest first', () => {
    const found = customersWithinRadius(32.7, 36.5, customers, 'self');
    expect(found.map((customer) => [customer.id, customer.distanceM])).toEqual([
      ['at-20m', 20],
      ['at-40m', 40],
    ]);
  });

  it('compares the distance rounded to whole metres', () => {
    // 0.00045° ≈ 50.04 m, which rounds to 50.
    expect(customersWithinRadius(32.7, 36.5, [at('edge', 0.00045)], null, 50)).toHaveLength(1);
    expect(customersWithinRadius(32.7, 36.5, [at('edge', 0.00046)], null, 50)).toHaveLength(0);
  });

  it('widens with the radius', () => {
    expect(customersWithinRadius(32.7, 36.5, customers, null, 150).map((c) => c.id)).toEqual([
      'self',
      'at-20m',
      'at-40m',
      'at-120m',
    ]);
  });

  it.each([
    ['an invalid point', 0, 0, 50],
    ['a radius of 0', 32.7, 36.5, 0],
    ['a radius that is not finite', 32.7, 36.5, Number.NaN],
  ])('answers nothing for %s', (_, lat, lng, radius) => {
    expect(customersWithinRadius(lat, lng, customers, null, radius)).toEqual([]);
  });
});
