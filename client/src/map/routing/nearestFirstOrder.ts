// Orders stops as a nearest-first chain; one bounded multi-target search per step finds the cheapest next stop.
import { haversineMeters, round } from './geometry';
import { STRAIGHT_SPEED_MS, searchSeeds } from './roadLeg';
import { UNREACHABLE } from './roadGraph';
import type { RoadRouter } from './roadRouter';
import { computeSamePolyCostDs, fractionBeforeSnap, polyEdges } from './roadCosts';
import type { RoadSnap } from './snapToRoad';

export interface ChainPoint {
  lat: number;
  lng: number;
  snap: RoadSnap | null;
}

/** Straight estimates for stops the search did not reach are made dearer so reached ones win. */
const UNREACHED_FACTOR = 1.35;
/** Cost in deciseconds per metre between a point and its snap. */
const OFF_ROAD_DS_PER_METER = 1.2;

function straightCostDs(a: ChainPoint, b: ChainPoint): number {
  return (haversineMeters(a.lat, a.lng, b.lat, b.lng) / STRAIGHT_SPEED_MS) * 10;
}

/**
 * Dijkstra from the snapped source to the target nodes (each with the extra cost of finishing there);
 * the bound tightens as targets are settled, so the search stops once the cheapest target is known.
 */
export function runMultiTargetCostDijkstra(
  router: RoadRouter,
  source: RoadSnap,
  headingDeg: number | null,
  speedKmh: number,
  targetCosts: ReadonlyMap<number, readonly number[]>,
  bound: number,
): void {
  const graph = router.graph!;
  const heap = router.heap;
  const dist = router.searchDistCost;
  router.beginSearch();
  for (const seed of searchSeeds(graph, source, headingDeg, speedKmh)) {
    if (router.isLabelled(seed.node) && dist[seed.node]! <= seed.costDs) continue;
    router.label(seed.node, seed.costDs, -1, -1, seed.edge);
    heap.push(seed.costDs, seed.node);
  }
  let limit = bound;
  while (heap.size > 0) {
    const cost = heap.peekCost();
    const node = heap.peekNode();
    heap.pop();
    if (cost >= limit) break;
    if (cost > dist[node]!) continue;
    for (const targetCost of targetCosts.get(node) ?? []) limit = Math.min(limit, cost + targetCost);
    const seedEdge = router.searchSeedEdge[node]!;
    for (let e = graph.headOffset[node]!; e < graph.headOffset[node + 1]!; e++) {
      const to = graph.edgeTo[e]!;
      const next = cost + graph.edgeCostDs[e]!;
      if (next >= limit) continue;
      if (router.isLabelled(to) && next >= dist[to]!) continue;
      router.label(to, next, node, e, seedEdge);
      heap.push(next, to);
    }
  }
}

/** Cost to one stop from the labels of the last search, or along the shared poly; UNREACHABLE when neither. */
export function estimateCostFromDijkstra(
  router: RoadRouter,
  source: RoadSnap,
  stop: RoadSnap,
  headingDeg: number | null,
  speedKmh: number,
): number {
  const graph = router.graph!;
  let best = computeSamePolyCostDs(graph, source, stop, headingDeg, speedKmh);
  for (const edge of polyEdges(graph, stop)) {
    const entry = graph.edgeFrom[edge]!;
    if (!router.isLabelled(entry)) continue;
    const cost =
      router.searchDistCost[entry]! + round(graph.edgeCostDs[edge]! * fractionBeforeSnap(stop, edge));
    best = Math.min(best, cost);
  }
  return best;
}

/**
 * Indexes of the stops in visiting order. The forced first stop (an index, or −1) leads; else the chain
 * starts at the origin (heading and speed apply to the first choice only); else at stop 0.
 */
export function orderNearestFirstChain(
  router: RoadRouter,
  stops: readonly ChainPoint[],
  origin: ChainPoint | null,
  forcedFirst: number,
  headingDeg: number | null,
  speedKmh: number,
): number[] {
  const placed = new Array<boolean>(stops.length).fill(false);
  const order: number[] = [];
  const place = (index: number): ChainPoint => {
    placed[index] = true;
    order.push(index);
    return stops[index]!;
  };
  let current: ChainPoint;
  let heading: number | null = null;
  let speed = 0;
  if (forcedFirst >= 0) current = place(forcedFirst);
  else if (origin) {
    current = origin;
    heading = headingDeg;
    speed = speedKmh;
  } else if (stops.length > 0) current = place(0);
  else return order;

  while (order.length < stops.length) {
    const searched = searchFromCurrent(router, stops, placed, current, heading, speed);
    let bestIndex = -1;
    let bestCost = Infinity;
    for (let i = 0; i < stops.length; i++) {
      if (placed[i]) continue;
      const stop = stops[i]!;
      let cost = straightCostDs(current, stop);
      if (searched && current.snap && stop.snap) {
        const estimate = estimateCostFromDijkstra(router, current.snap, stop.snap, heading, speed);
        cost =
          estimate === UNREACHABLE
            ? cost * UNREACHED_FACTOR
            : estimate + offRoadCostDs(current.snap, stop.snap);
      }
      if (cost < bestCost) {
        bestCost = cost;
        bestIndex = i;
      }
    }
    current = place(bestIndex);
    heading = null;
    speed = 0;
  }
  return order;
}

function offRoadCostDs(a: RoadSnap, b: RoadSnap): number {
  return (a.snapDistanceMeters + b.snapDistanceMeters) * OFF_ROAD_DS_PER_METER;
}

/** Runs the bounded search from the current point when a graph and its snap exist; true when it ran. */
function searchFromCurrent(
  router: RoadRouter,
  stops: readonly ChainPoint[],
  placed: readonly boolean[],
  current: ChainPoint,
  headingDeg: number | null,
  speedKmh: number,
): boolean {
  const graph = router.graph;
  const source = current.snap;
  if (!graph || !source) return false;
  let bound = UNREACHABLE;
  const targets = new Map<number, number[]>();
  for (let i = 0; i < stops.length; i++) {
    const snap = stops[i]!.snap;
    if (placed[i] || !snap) continue;
    const offRoad = offRoadCostDs(source, snap);
    const samePoly = computeSamePolyCostDs(graph, source, snap, headingDeg, speedKmh);
    if (samePoly !== UNREACHABLE) bound = Math.min(bound, samePoly + offRoad);
    for (const edge of polyEdges(graph, snap)) {
      const node = graph.edgeFrom[edge]!;
      const cost = round(graph.edgeCostDs[edge]! * fractionBeforeSnap(snap, edge)) + offRoad;
      const list = targets.get(node);
      if (list) list.push(cost);
      else targets.set(node, [cost]);
    }
  }
  if (targets.size === 0) return false;
  runMultiTargetCostDijkstra(router, source, headingDeg, speedKmh, targets, bound);
  return true;
}
