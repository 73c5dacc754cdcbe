import { describe, expect, it, vi } from 'vitest';
import { createLocationStore, initialLocationSnapshot } from './snapshot';

function storeAt(nowMs = 5000) {
  return createLocationStore(() => nowMs);
}

describe('location snapshot store', () => {
  it('starts empty with the permission "prompt"', () => {
    expect(storeAt().getSnapshot()).toEqual({
      lat: null,
      lng: null,
      accuracyM: null,
      updatedAtMs: 0,
      permission: 'prompt',
      locating: false,
      hasCoordinates: false,
      isCoarseIpFix: false,
    });
  });

  it('stores a fix with its time and marks the permission granted', () => {
    const store = storeAt(123_456);
    store.setLocationPermission('prompt', true);
    store.setLocationFix({ lat: 32.7, lng: 36.5, accuracyM: 12.4, headingDeg: 90, speedKmh: 30 });
    expect(store.getSnapshot()).toEqual({
      lat: 32.7,
      lng: 36.5,
      accuracyM: 12,
      headingDeg: 90,
      speedKmh: 30,
      updatedAtMs: 123_456,
      permission: 'granted',
      locating: false,
      hasCoordinates: true,
      isCoarseIpFix: false,
    });
  });

  it.each([
    ['missing', undefined, 15, false],
    ['0', 0, 15, false],
    ['negative', -4, 15, false],
    ['not finite', Number.NaN, 15, false],
    ['2 m', 2, 3, false],
    ['2,000 m', 2000, 2000, false],
    ['2,500 m', 2500, 2500, true],
  ])('stores an accuracy %s as %s m (coarse %s)', (_, accuracyM, stored, coarse) => {
    const store = storeAt();
    store.setLocationFix({ lat: 32.7, lng: 36.5, accuracyM });
    expect(store.getSnapshot()).toMatchObject({ accuracyM: stored, isCoarseIpFix: coarse });
  });

  it('drops a heading or speed that is not finite, and forgets the last fix’s', () => {
    const store = storeAt();
    store.setLocationFix({ lat: 32.7, lng: 36.5, headingDeg: 45, speedKmh: 20 });
    store.setLocationFix({ lat: 32.71, lng: 36.5, headingDeg: Number.NaN });
    expect(store.getSnapshot()).not.toHaveProperty('headingDeg');
    expect(store.getSnapshot()).not.toHaveProperty('speedKmh');
  });

  it.each([
    [0, 0],
    [Number.NaN, 36.5],
    [91, 36.5],
  ])('ignores a fix at (%s, %s)', (lat, lng) => {
    const store = storeAt();
    const listener = vi.fn();
    store.subscribe(listener);
    store.setLocationFix({ lat, lng });
    expect(store.getSnapshot()).toBe(initialLocationSnapshot);
    expect(listener).not.toHaveBeenCalled();
  });

  it('keeps the fix when only the permission changes, and notifies subscribers until they leave', () => {
    const store = storeAt();
    const listener = vi.fn();
    const unsubscribe = store.subscribe(listener);
    store.setLocationFix({ lat: 32.7, lng: 36.5 });
    store.setLocationPermission('denied');
    expect(store.getSnapshot()).toMatchObject({ lat: 32.7, permission: 'denied', locating: false });
    expect(listener).toHaveBeenCalledTimes(2);
    unsubscribe();
    store.setLocationPermission('prompt', true);
    expect(listener).toHaveBeenCalledTimes(2);
    expect(store.getSnapshot()).toMatchObject({ permission: 'prompt', locating: true });
  });
});
