import { describe, expect, it } from 'vitest';
import { isCoarseAccuracy, isFixFresh, zoomForAccuracy } from './accuracy';
import { initialLocationSnapshot, type LocationSnapshot } from './snapshot';

describe('zoomForAccuracy', () => {
  it.each([
    [3, 16.8],
    [45, 16.8],
    [45.1, 15.5],
    [150, 15.5],
    [150.1, 14],
    [2000, 14],
    [2500, null],
    [Number.NaN, 15.5],
    [undefined, 15.5],
  ])('%s m → %s', (metres, zoom) => {
    expect(zoomForAccuracy(metres)).toBe(zoom);
  });

  it('uses the caller’s fine and normal zooms', () => {
    expect(zoomForAccuracy(10, 17, 15)).toBe(17);
    expect(zoomForAccuracy(100, 17, 15)).toBe(15);
    expect(zoomForAccuracy(null, 17, 15)).toBe(15);
  });
});

describe('isCoarseAccuracy', () => {
  it.each([
    [2000, false],
    [2000.5, true],
    [15, false],
    [null, false],
  ])('%s m → %s', (metres, coarse) => {
    expect(isCoarseAccuracy(metres)).toBe(coarse);
  });
});

describe('isFixFresh', () => {
  const fix: LocationSnapshot = {
    ...initialLocationSnapshot,
    lat: 32.7,
    lng: 36.5,
    accuracyM: 10,
    hasCoordinates: true,
    updatedAtMs: 1_000_000,
  };

  it.each([
    ['just taken', fix, 30_000, 1_000_000, true],
    ['at the edge of the window', fix, 30_000, 1_030_000, true],
    ['older than the window', fix, 30_000, 1_030_001, false],
    ['within a shorter window', fix, 12_000, 1_012_001, false],
    ['without coordinates', { ...fix, hasCoordinates: false }, 30_000, 1_000_000, false],
    ['without a time', { ...fix, updatedAtMs: 0 }, 30_000, 10, false],
  ])('%s', (_, snapshot, maxAge, now, fresh) => {
    expect(isFixFresh(snapshot, maxAge, now)).toBe(fresh);
  });
});
