import { describe, expect, it } from 'vitest';
import { haversineMeters, type LatLng } from './geometry';
import { snapToPolyline, trimRouteAhead } from './routeFollowing';

// Metres to degrees around the test area.
const M_LAT = 1 / 111_195;
const M_LNG = 1 / (111_195 * Math.cos((32.7 * Math.PI) / 180));
const at = (east: number, north: number): LatLng => [32.7 + north * M_LAT, 36.56 + east * M_LNG];

// An L-shaped route: 100 m east, then 100 m north.
//
//        C
//        |
//   A----B
const A = at(0, 0);
const B = at(100, 0);
const C = at(100, 100);
const ROUTE = [A, B, C];

describe('snapToPolyline', () => {
  it('projects onto the nearest segment and measures what remains', () => {
    const snap = snapToPolyline(at(40, 5), ROUTE, null)!;
    expect(snap.segmentIndex).toBe(0);
    expect(snap.segmentFraction).toBeCloseTo(0.4, 3);
    expect(snap.distanceMeters).toBeCloseTo(5, 1);
    expect(snap.segmentBearingDeg).toBeCloseTo(90, 1);
    expect(snap.remainingDistanceMeters).toBeCloseTo(60 + 100, 0);
    expect(haversineMeters(...snap.point, ...at(40, 0))).toBeLessThan(0.05);
  });

  it('lets the heading pick between two segments at the same distance', () => {
    const corner = at(96, 4);
    expect(snapToPolyline(corner, ROUTE, 90)!.segmentIndex).toBe(0);
    expect(snapToPolyline(corner, ROUTE, 0)!.segmentIndex).toBe(1);
  });

  it('holds to the hinted segment against a slightly nearer one far behind', () => {
    // The route comes back alongside itself: the first segment runs 6 m from the fourth.
    const loop = [at(0, 0), at(100, 0), at(100, 6), at(0, 6)];
    const position = at(50, 2.5);
    expect(snapToPolyline(position, loop, null)!.segmentIndex).toBe(0);
    expect(snapToPolyline(position, loop, null, 2)!.segmentIndex).toBe(2);
  });

  it('skips invalid points and needs two valid ones', () => {
    expect(snapToPolyline(at(40, 5), [A, [0, 0], [Number.NaN, 1], B], null)!.segmentIndex).toBe(0);
    expect(snapToPolyline(at(40, 5), [A, [0, 0]], null)).toBeNull();
  });
});

describe('trimRouteAhead', () => {
  it('starts at the snapped point and keeps the points ahead', () => {
    const position = at(40, 5);
    const line = trimRouteAhead(ROUTE, snapToPolyline(position, ROUTE, null)!, position);
    expect(line).toHaveLength(3);
    expect(line.slice(1)).toEqual([B, C]);
  });

  it.each([
    [10, false],
    [30, true],
    [50, false],
  ])('starts at the vehicle itself when it is %d m off the line: %s', (offset, drawn) => {
    const position = at(40, -offset);
    const line = trimRouteAhead(ROUTE, snapToPolyline(position, ROUTE, null)!, position);
    expect(line[0]!.toString() === position.toString()).toBe(drawn);
    expect(line.at(-1)).toEqual(C);
  });

  it('ends with the last point when the vehicle is at the end of the route', () => {
    const line = trimRouteAhead(ROUTE, snapToPolyline(C, ROUTE, null)!, C);
    expect(line).toHaveLength(2);
    expect(line[1]).toEqual(C);
  });

  it('gives an empty line for a route without two valid points', () => {
    const snap = snapToPolyline(at(40, 5), ROUTE, null)!;
    expect(trimRouteAhead([A], snap, null)).toEqual([]);
  });
});
