import { describe, expect, it } from 'vitest';
import { MinCostHeap } from './minCostHeap';
import { routeBetween } from './routeBetween';
import { RoadRouter } from './roadRouter';
import { sketchGraph } from './testing/sketchGraph';

describe('MinCostHeap', () => {
  it('pops pairs by rising cost while growing past its first 512 entries', () => {
    const heap = new MinCostHeap();
    const costs = Array.from({ length: 2000 }, (_, i) => (i * 7919) % 1009);
    costs.forEach((cost, node) => heap.push(cost, node));
    const popped: number[] = [];
    while (heap.size > 0) {
      expect(costs[heap.peekNode()]).toBe(heap.peekCost());
      popped.push(heap.peekCost());
      heap.pop();
    }
    expect(popped).toEqual([...costs].sort((a, b) => a - b));
  });
});

describe('RoadRouter search state', () => {
  //   a--1--b--2--c
  //         |
  //         d--3
  const sketch = sketchGraph(
    `
      a--1--b--2--c
            |
            |
            d--3--e
    `,
    [{ path: 'abc' }, { path: 'bde' }],
  );
  const leg = (router: RoadRouter, from: string, to: string) => {
    const [fromLat, fromLng] = sketch.at(from);
    const [toLat, toLng] = sketch.at(to);
    return routeBetween(router, { fromLat, fromLng, toLat, toLng, headingDeg: null, speedKmh: 0 });
  };

  it('gives the same answers when searches reuse the arrays', () => {
    const fresh = (from: string, to: string) => leg(new RoadRouter(sketch.graph), from, to);
    const reused = new RoadRouter(sketch.graph);
    for (const [from, to] of [
      ['1', '3'],
      ['3', '2'],
      ['2', '1'],
      ['1', '3'],
    ] as const) {
      expect(leg(reused, from, to)).toEqual(fresh(from, to));
    }
  });

  it('clears the stamps once when the epoch nears its limit', () => {
    const router = new RoadRouter(sketch.graph);
    const expected = leg(router, '1', '3');
    // Labels left under the stamp the restarted epoch will use: stale unless the stamps are cleared.
    router.searchEpoch = 2_147_483_631;
    router.searchStamp.fill(1);
    router.searchDistCost.fill(0);
    expect(leg(router, '1', '3')).toEqual(expected);
    expect(router.searchEpoch).toBe(1);
    expect(leg(router, '3', '1').distanceMeters).toBeCloseTo(expected.distanceMeters, 6);
  });

  it('keeps its arrays for a smaller graph and grows them for a larger one', () => {
    const router = new RoadRouter(sketch.graph);
    const small = sketchGraph('a--1------2--b', [{ path: 'ab' }]);
    const arrays = router.searchStamp;
    router.setGraph(small.graph);
    expect(router.searchStamp).toBe(arrays);
    router.setGraph(sketch.graph);
    expect(router.searchStamp).toBe(arrays);
    const larger = sketchGraph('a-b-c-d-e-f-g', [{ path: 'abcdefg' }]);
    router.setGraph(larger.graph);
    expect(router.searchStamp).not.toBe(arrays);
    expect(router.searchStamp.length).toBe(7);
    expect(router.searchEpoch).toBe(0);
  });
});
