import { describe, expect, it } from 'vitest';
import { defaultMapCentre, distanceKm, distanceLabel, etaMinutes, isValidCoordinate } from './coordinates';

describe('isValidCoordinate', () => {
  it.each([
    [0, 0.0001, true],
    [0.0001, 0, true],
    [-90, -180, true],
    [90, 180, true],
    [defaultMapCentre.lat, defaultMapCentre.lng, true],
    [0, 0, false],
    [90.0001, 36, false],
    [32, -180.0001, false],
    [Number.NaN, 36, false],
    [32, Number.POSITIVE_INFINITY, false],
    ['32.7', 36.5, false],
    [null, null, false],
  ])('(%s, %s) → %s', (lat, lng, expected) => {
    expect(isValidCoordinate(lat, lng)).toBe(expected);
  });
});

describe('distanceKm', () => {
  it('measures one degree of latitude as about 111.2 km', () => {
    expect(distanceKm({ lat: 32, lng: 36 }, { lat: 33, lng: 36 })).toBeCloseTo(111.195, 2);
  });

  it('is symmetric and 0 for the same point', () => {
    const a = { lat: 32.7089, lng: 36.5695 };
    const b = { lat: 32.8546, lng: 36.6289 };
    expect(distanceKm(a, b)).toBeCloseTo(distanceKm(b, a), 9);
    expect(distanceKm(a, a)).toBe(0);
  });

  it('stays finite for antipodal points', () => {
    expect(distanceKm({ lat: 0, lng: 0 }, { lat: 0, lng: 180 })).toBeCloseTo(Math.PI * 6371, 3);
  });

  it.each([
    [
      { lat: Number.NaN, lng: 36 },
      { lat: 32, lng: 36 },
    ],
    [
      { lat: 32, lng: 36 },
      { lat: 32, lng: Number.NEGATIVE_INFINITY },
    ],
  ])('gives 0 for a value that is not finite', (a, b) => {
    expect(distanceKm(a, b)).toBe(0);
  });
});

describe('etaMinutes', () => {
  it.each([
    [16, 30],
    [0.1, 1],
    [0, 1],
    [-3, 1],
    [Number.NaN, 1],
    [32, 60],
    [1.3, 2],
  ])('%s km → %s min', (km, minutes) => {
    expect(etaMinutes(km)).toBe(minutes);
  });
});

describe('distanceLabel', () => {
  it.each([
    [0.3, '300 م'],
    [0.01, '50 م'],
    [0.0504, '50 م'],
    [0.999, '999 م'],
    [0.9996, '1.0 كم'],
    [1.25, '1.3 كم'],
    [12.04, '12.0 كم'],
    [0, '50 م'],
    [-1, '50 م'],
    [Number.NaN, '50 م'],
  ])('%s km → %s', (km, label) => {
    expect(distanceLabel(km)).toBe(label);
  });
});
