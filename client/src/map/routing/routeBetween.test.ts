import { describe, expect, it } from 'vitest';
import { haversineMeters, lineLengthMeters, type LatLng } from './geometry';
import { routeBetween } from './routeBetween';
import { RoadRouter } from './roadRouter';
import { sketchGraph, type SketchGraph } from './testing/sketchGraph';

function leg(sketch: SketchGraph, from: LatLng, to: LatLng, headingDeg: number | null = null, speedKmh = 0) {
  const router = new RoadRouter(sketch.graph);
  return routeBetween(router, {
    fromLat: from[0],
    fromLng: from[1],
    toLat: to[0],
    toLng: to[1],
    headingDeg,
    speedKmh,
  });
}

/** Cost in seconds of the whole edge between two junctions. */
function edgeSeconds(sketch: SketchGraph, from: string, to: string): number {
  const { graph } = sketch;
  for (let e = graph.headOffset[sketch.node(from)]!; e < graph.headOffset[sketch.node(from) + 1]!; e++) {
    if (graph.edgeTo[e] === sketch.node(to)) return graph.edgeCostDs[e]! / 10;
  }
  throw new Error(`no edge ${from}${to}`);
}

function passesThrough(line: LatLng[], point: LatLng): boolean {
  return line.some((p) => haversineMeters(p[0], p[1], point[0], point[1]) < 0.5);
}

const TWO_STREETS = `
  a-12-3----b
`;

describe('routeBetween: short hops and far points', () => {
  const street = sketchGraph(TWO_STREETS, [{ path: 'ab' }]);

  it('goes straight between points 10 m apart, even on a road', () => {
    const result = leg(street, street.at('1'), street.at('2'));
    expect(result.geometry).toEqual([street.at('1'), street.at('2')]);
    expect(result.distanceMeters).toBeCloseTo(10, 1);
    expect(result.durationSeconds).toBeCloseTo(result.distanceMeters / 9.5, 6);
    expect(result.usedRoadNetwork).toBe(true);
  });

  it('gives a zero leg for the same point', () => {
    const result = leg(street, street.at('1'), street.at('1'));
    expect(result).toMatchObject({ distanceMeters: 0, durationSeconds: 0, usedRoadNetwork: true });
  });

  it('goes straight, off the network, to a point beyond 4000 m from any road', () => {
    const far: LatLng = [street.at('a')[0] + 0.045, street.at('a')[1]];
    const result = leg(street, street.at('1'), far);
    const d = haversineMeters(...street.at('1'), ...far);
    expect(d).toBeGreaterThan(4000);
    expect(result).toEqual({
      geometry: [street.at('1'), far],
      distanceMeters: d,
      durationSeconds: d / 9.5,
      usedRoadNetwork: false,
    });
  });

  it('gives an empty leg for an invalid point', () => {
    expect(leg(street, [0, 0], street.at('3'))).toEqual({
      geometry: [],
      distanceMeters: 0,
      durationSeconds: 0,
      usedRoadNetwork: false,
    });
  });

  it('goes straight without a graph', () => {
    const router = new RoadRouter();
    const [fromLat, fromLng] = street.at('1');
    const [toLat, toLng] = street.at('b');
    const result = routeBetween(router, { fromLat, fromLng, toLat, toLng, headingDeg: null, speedKmh: 0 });
    expect(result.usedRoadNetwork).toBe(false);
    expect(result.geometry).toEqual([street.at('1'), street.at('b')]);
  });
});

describe('routeBetween: legs along one poly', () => {
  // One poly from a to b bending at x and y; 1 and 2 lie on it, 3 and 4 lie 10 m off it.
  const bend = sketchGraph(
    `
      a-1-x
          |
          y-2-b
       3
    `,
    [{ path: 'ab', via: 'xy' }],
  );

  it.each([
    ['forwards', '1', '2', ['1', 'x', 'y', '2']],
    ['backwards', '2', '1', ['2', 'y', 'x', '1']],
  ])('follows the shape points %s', (_way, from, to, through) => {
    const result = leg(bend, bend.at(from), bend.at(to));
    expect(result.geometry).toHaveLength(4);
    through.forEach((name, i) => expect(passesThrough([result.geometry[i]!], bend.at(name))).toBe(true));
    expect(result.distanceMeters).toBeCloseTo(60, 0);
    const speedMs = (bend.graph.edgeDistM[0]! * 10) / bend.graph.edgeCostDs[0]!;
    expect(result.durationSeconds).toBeCloseTo(result.distanceMeters / speedMs, 6);
    expect(result.usedRoadNetwork).toBe(true);
  });

  it('draws a point more than 8 m from its road up to the road', () => {
    const result = leg(bend, bend.at('3'), bend.at('2'));
    expect(result.geometry[0]).toEqual(bend.at('3'));
    expect(passesThrough([result.geometry[1]!], [bend.at('a')[0], bend.at('3')[1]])).toBe(true);
    expect(result.distanceMeters).toBeCloseTo(lineLengthMeters(result.geometry), 6);
  });
});

describe('routeBetween: one-way streets', () => {
  // a→b is one-way eastwards; the block a-b-c-d closes the loop.
  //
  //   d---------c
  //   |         |
  //   a--2--1---b
  const block = sketchGraph(
    `
      d---------c
      |         |
      |         |
      a--2--1---b
    `,
    [{ path: 'ab', oneway: true }, { path: 'bcda' }],
  );

  it('drives ahead along the one-way street directly', () => {
    const result = leg(block, block.at('2'), block.at('1'));
    expect(result.distanceMeters).toBeCloseTo(30, 0);
    expect(passesThrough(result.geometry, block.at('c'))).toBe(false);
  });

  it('reaches a point behind on the one-way street only around the block', () => {
    const result = leg(block, block.at('1'), block.at('2'));
    for (const corner of ['b', 'c', 'd', 'a'])
      expect(passesThrough(result.geometry, block.at(corner))).toBe(true);
    expect(result.distanceMeters).toBeCloseTo(40 + 30 + 100 + 30 + 30, 0);
    const expected =
      edgeSeconds(block, 'a', 'b') * (4 / 10) +
      edgeSeconds(block, 'b', 'c') +
      edgeSeconds(block, 'c', 'd') +
      edgeSeconds(block, 'd', 'a') +
      edgeSeconds(block, 'a', 'b') * (3 / 10);
    expect(result.durationSeconds).toBeCloseTo(expected, 0);
    expect(result.usedRoadNetwork).toBe(true);
  });

  it('gives a straight leg off the network when a dead-end one-way street leads away', () => {
    const deadEnd = sketchGraph('a--2--1---b', [{ path: 'ab', oneway: true }]);
    const result = leg(deadEnd, deadEnd.at('1'), deadEnd.at('2'));
    expect(result).toEqual({
      geometry: [deadEnd.at('1'), deadEnd.at('2')],
      distanceMeters: haversineMeters(...deadEnd.at('1'), ...deadEnd.at('2')),
      durationSeconds: haversineMeters(...deadEnd.at('1'), ...deadEnd.at('2')) / 9.5,
      usedRoadNetwork: false,
    });
  });

  it('gives a straight leg off the network between roads that never meet', () => {
    const apart = sketchGraph(
      `
        a--1--b

        c--2--d
      `,
      [{ path: 'ab' }, { path: 'cd' }],
    );
    const result = leg(apart, apart.at('1'), apart.at('2'));
    expect(result.usedRoadNetwork).toBe(false);
    expect(result.geometry).toEqual([apart.at('1'), apart.at('2')]);
  });
});

describe('routeBetween: departing against the heading', () => {
  // Two-way streets all round. The driver at 1 heads east; the destination 2 lies behind.
  const smallBlock = sketchGraph(
    `
      d-------c
      |       |
      |       |
      a--2--1-b
    `,
    [{ path: 'abcda' }],
  );

  it('turns back on the street when the vehicle stands still', () => {
    const result = leg(smallBlock, smallBlock.at('1'), smallBlock.at('2'), 90, 0);
    expect(result.distanceMeters).toBeCloseTo(30, 0);
    expect(passesThrough(result.geometry, smallBlock.at('b'))).toBe(false);
  });

  it('ignores the heading below 3.8 km/h', () => {
    const result = leg(smallBlock, smallBlock.at('1'), smallBlock.at('2'), 90, 3.7);
    expect(result.distanceMeters).toBeCloseTo(30, 0);
  });

  it('keeps going ahead when the destination lies in the heading', () => {
    const result = leg(smallBlock, smallBlock.at('2'), smallBlock.at('1'), 90, 30);
    expect(result.distanceMeters).toBeCloseTo(30, 0);
  });

  it('drives on to the next junction at 30 km/h rather than turning on the spot', () => {
    const result = leg(smallBlock, smallBlock.at('1'), smallBlock.at('2'), 90, 30);
    expect(passesThrough(result.geometry, smallBlock.at('b'))).toBe(true);
    expect(passesThrough(result.geometry, smallBlock.at('c'))).toBe(false);
    expect(result.distanceMeters).toBeCloseTo(20 + 50, 0);
    // The penalty steers the choice but is not time spent driving.
    expect(result.durationSeconds).toBeCloseTo(edgeSeconds(smallBlock, 'a', 'b') * ((2 + 5) / 8), 0);
  });

  it('drives around the block when turning back means crawling along a track', () => {
    // a-b is a slow track (class 8); the block around it is a fast road (class 1). Snapping shuns
    // tracks by 12 m, so 2 stands 20 m clear of the road d-a.
    const track = sketchGraph(
      `
        d-------c
        |       |
        |       |
        a-2---1-b
      `,
      [
        { path: 'ab', roadClass: 8 },
        { path: 'bcda', roadClass: 1 },
      ],
    );
    const result = leg(track, track.at('1'), track.at('2'), 90, 30);
    for (const corner of ['b', 'c', 'd', 'a'])
      expect(passesThrough(result.geometry, track.at(corner))).toBe(true);
    const expected =
      edgeSeconds(track, 'a', 'b') * (2 / 8) +
      edgeSeconds(track, 'b', 'c') +
      edgeSeconds(track, 'c', 'd') +
      edgeSeconds(track, 'd', 'a') +
      edgeSeconds(track, 'a', 'b') * (2 / 8);
    expect(result.durationSeconds).toBeCloseTo(expected, 0);

    const standing = leg(track, track.at('1'), track.at('2'), 90, 0);
    expect(standing.distanceMeters).toBeCloseTo(40, 0);
  });

  it('turns on the spot when the next junction is further away than the turn is worth', () => {
    const longStreet = sketchGraph('a--2--1------b', [{ path: 'ab' }], 30);
    const result = leg(longStreet, longStreet.at('1'), longStreet.at('2'), 90, 30);
    expect(result.distanceMeters).toBeCloseTo(90, 0);
    expect(passesThrough(result.geometry, longStreet.at('b'))).toBe(false);
    const speedMs = (longStreet.graph.edgeDistM[0]! * 10) / longStreet.graph.edgeCostDs[0]!;
    expect(result.durationSeconds).toBeCloseTo(90 / speedMs, 0);
  });
});
