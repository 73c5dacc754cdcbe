import { describe, expect, it } from 'vitest';
import {
  appendPoint,
  bearingDeg,
  bearingDifferenceDeg,
  haversineMeters,
  isValidCoordinate,
  type LatLng,
} from './geometry';

describe('geometry helpers', () => {
  it.each([
    [32.7, 36.5, true],
    [-90, 180, true],
    [0, 0, false],
    [0, 36.5, true],
    [90.1, 36.5, false],
    [32.7, -180.1, false],
    [Number.NaN, 36.5, false],
    [32.7, Infinity, false],
  ])('takes (%d, %d) as valid: %s', (lat, lng, valid) => {
    expect(isValidCoordinate(lat, lng)).toBe(valid);
  });

  it('measures great-circle distances and initial bearings', () => {
    expect(haversineMeters(32.7, 36.5, 32.71, 36.5)).toBeCloseTo(1111.95, 1);
    expect(bearingDeg(32.7, 36.5, 32.71, 36.5)).toBeCloseTo(0, 6);
    expect(bearingDeg(32.7, 36.5, 32.7, 36.49)).toBeCloseTo(270, 1);
  });

  it.each([
    [10, 350, 20],
    [350, 10, 20],
    [0, 180, 180],
    [90, 90, 0],
    [-30, 30, 60],
  ])('puts %d° and %d° %d° apart', (a, b, delta) => {
    expect(bearingDifferenceDeg(a, b)).toBeCloseTo(delta, 9);
  });

  it('skips invalid points and points within a microdegree of the last one kept', () => {
    const line: LatLng[] = [];
    appendPoint(line, 32.7, 36.5);
    appendPoint(line, 32.7000009, 36.5000009);
    appendPoint(line, 0, 0);
    appendPoint(line, 32.7, 36.500002);
    appendPoint(line, 32.700002, 36.500002);
    expect(line).toEqual([
      [32.7, 36.5],
      [32.7, 36.500002],
      [32.700002, 36.500002],
    ]);
  });
});
