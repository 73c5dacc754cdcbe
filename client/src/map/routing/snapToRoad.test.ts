import { describe, expect, it } from 'vitest';
import { snapToRoad } from './snapToRoad';
import { sketchGraph, type SketchGraph } from './testing/sketchGraph';

function snap(
  sketch: SketchGraph,
  name: string,
  headingDeg: number | null = null,
  speedKmh = 0,
  max?: number,
) {
  const [lat, lng] = sketch.at(name);
  return snapToRoad(sketch.graph, lat, lng, headingDeg, speedKmh, max);
}

describe('snapToRoad', () => {
  it('projects onto the nearest segment and says where along the poly it landed', () => {
    // One poly a-b bending at x; 1 stands 10 m south of its second segment.
    const bend = sketchGraph(
      `
        a
        |
        x-------b
            1
      `,
      [{ path: 'ab', via: 'x' }],
    );
    const result = snap(bend, '1')!;
    expect(result).toMatchObject({ polyId: 0, canonicalEdge: 0, segIndex: 1 });
    expect(result.segT).toBeCloseTo(0.5, 2);
    expect(result.fractionAlong).toBeCloseTo((20 + 40) / (20 + 80), 2);
    expect(result.snapDistanceMeters).toBeCloseTo(10, 1);
    expect(result.segBearingDeg).toBeCloseTo(90, 1);
    expect(result.snappedLat).toBeCloseTo(bend.at('x')[0], 6);
    expect([result.inputLat, result.inputLng]).toEqual(bend.at('1'));
  });

  it('shuns tracks by 12 m, and by 5 m when the heading counts', () => {
    // A track 5 m north of 1, a street 15 m south of it.
    const roads = sketchGraph(
      `
        c-------d
            1


        a-------b
      `,
      [
        { path: 'cd', roadClass: 8 },
        { path: 'ab', roadClass: 6 },
      ],
      5,
    );
    expect(snap(roads, '1')!.polyId).toBe(1);
    expect(snap(roads, '1', 90, 30)!.polyId).toBe(0);
  });

  it('prefers a road running along the heading', () => {
    // 1 is 3 m from the east-west street and 6 m from the north-south one.
    const crossing = sketchGraph(
      `
        c
        |
        |
        |1
        |
        |
        |
        a---------b
        |
        d
      `,
      [{ path: 'ab' }, { path: 'cad' }],
      3,
    );
    const eastWest = 0;
    expect(snap(crossing, '1')!.polyId).not.toBe(eastWest);
    expect(snap(crossing, '1', 0, 30)!.polyId).not.toBe(eastWest);
    expect(snap(crossing, '1', 90, 30)!.polyId).toBe(eastWest);
    expect(snap(crossing, '1', 90, 3)!.polyId).not.toBe(eastWest);
  });

  it('counts a one-way street only in its own direction', () => {
    // d→c runs one-way westwards 3 m from 1. a-b is two-way, 9 m away; its canonical edge a→b
    // runs westwards too, so only its other edge matches an eastward heading.
    const streets = sketchGraph(
      `
        c-------d
            1


        b-------a
      `,
      [{ path: 'dc', oneway: true }, { path: 'ab' }],
      3,
    );
    expect(snap(streets, '1')!.polyId).toBe(0);
    expect(snap(streets, '1', 270, 30)!.polyId).toBe(0);
    const eastward = snap(streets, '1', 90, 30)!;
    expect(eastward.polyId).toBe(1);
    expect(eastward.segBearingDeg).toBeCloseTo(270, 1);
  });

  it('widens the search for a far point up to the distance limit', () => {
    const lonely = sketchGraph('a---------b', [{ path: 'ab' }]);
    const [lat, lng] = lonely.at('a');
    const far = lat + 0.025; // about 2.8 km north
    expect(snapToRoad(lonely.graph, far, lng)!.snapDistanceMeters).toBeCloseTo(2780, -2);
    expect(snapToRoad(lonely.graph, far, lng, null, 0, 350)).toBeNull();
    expect(snapToRoad(lonely.graph, far, lng, null, 0, 2000)).toBeNull();
    expect(snapToRoad(lonely.graph, lat + 0.05, lng)).toBeNull();
  });

  it('snaps nothing for an invalid point', () => {
    const street = sketchGraph('a---------b', [{ path: 'ab' }]);
    expect(snapToRoad(street.graph, 0, 0)).toBeNull();
    expect(snapToRoad(street.graph, Number.NaN, 36.5)).toBeNull();
  });
});
