import { describe, expect, it } from 'vitest';
import { estimateCostFromDijkstra, runMultiTargetCostDijkstra } from './nearestFirstOrder';
import { fractionBeforeSnap, polyEdges } from './roadCosts';
import { UNREACHABLE } from './roadGraph';
import { RoadRouter } from './roadRouter';
import { snapToRoad, type RoadSnap } from './snapToRoad';
import { sketchGraph } from './testing/sketchGraph';

//   a-0-b--1--c------d--2--e
const LINE = sketchGraph('a-0-b--1--c------d--2--e', [{ path: 'abcde' }]);
const snapAt = (name: string): RoadSnap => snapToRoad(LINE.graph, ...LINE.at(name))!;

function targetsFor(router: RoadRouter, stops: RoadSnap[]): Map<number, number[]> {
  const graph = router.graph!;
  const targets = new Map<number, number[]>();
  for (const stop of stops) {
    for (const edge of polyEdges(graph, stop)) {
      const node = graph.edgeFrom[edge]!;
      const cost = Math.round(graph.edgeCostDs[edge]! * fractionBeforeSnap(stop, edge));
      targets.set(node, [...(targets.get(node) ?? []), cost]);
    }
  }
  return targets;
}

describe('runMultiTargetCostDijkstra', () => {
  it('stops once the cheapest target is settled, leaving farther ones unlabelled', () => {
    const router = new RoadRouter(LINE.graph);
    const [origin, near, far] = [snapAt('0'), snapAt('1'), snapAt('2')];
    runMultiTargetCostDijkstra(router, origin, null, 0, targetsFor(router, [near, far]), UNREACHABLE);
    const nearCost = estimateCostFromDijkstra(router, origin, near, null, 0);
    expect(nearCost).toBeLessThan(UNREACHABLE);
    expect(estimateCostFromDijkstra(router, origin, far, null, 0)).toBe(UNREACHABLE);

    runMultiTargetCostDijkstra(router, origin, null, 0, targetsFor(router, [far]), UNREACHABLE);
    const farCost = estimateCostFromDijkstra(router, origin, far, null, 0);
    expect(farCost).toBeGreaterThan(nearCost);
    expect(farCost).toBeLessThan(UNREACHABLE);
  });

  it('does not search beyond the given bound', () => {
    const router = new RoadRouter(LINE.graph);
    const [origin, far] = [snapAt('0'), snapAt('2')];
    runMultiTargetCostDijkstra(router, origin, null, 0, targetsFor(router, [far]), 10);
    expect(estimateCostFromDijkstra(router, origin, far, null, 0)).toBe(UNREACHABLE);
  });

  it('estimates a stop on the same poly without any search label', () => {
    const router = new RoadRouter(LINE.graph);
    const [from, to] = [snapAt('1'), snapAt('1')];
    router.beginSearch();
    expect(estimateCostFromDijkstra(router, from, to, null, 0)).toBe(0);
  });
});
