import { readFileSync } from 'node:fs';
import { beforeAll, describe, expect, it } from 'vitest';
import { haversineMeters, type LatLng } from './geometry';
import { runMultiTargetCostDijkstra, estimateCostFromDijkstra } from './nearestFirstOrder';
import { loadGzippedRgf } from './rgfReader';
import { buildRoadGraph, edgePoints, type RoadGraph } from './roadGraph';
import { routeBetween } from './routeBetween';
import { RoadRouter } from './roadRouter';
import { snapToRoad, type RoadSnap } from './snapToRoad';

// The router against a plain Dijkstra written here from the file's arrays alone, on the shipped graph.

function mulberry32(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** Every edge walking each poly, found by scanning the edge table. */
function edgesByPoly(graph: RoadGraph): number[][] {
  const byPoly: number[][] = Array.from({ length: graph.polyCount }, () => []);
  for (let e = 0; e < graph.edgeCount; e++) {
    const ref = graph.edgePolyRef[e]!;
    byPoly[ref >= 0 ? ref : -ref - 1]!.push(e);
  }
  return byPoly;
}

/** Share of edge e between its start and the snapped point. */
function shareBefore(snap: RoadSnap, graph: RoadGraph, e: number): number {
  const sameDirection = graph.edgePolyRef[e]! >= 0 === graph.edgePolyRef[snap.canonicalEdge]! >= 0;
  return sameDirection ? snap.fractionAlong : 1 - snap.fractionAlong;
}

/** Edges leaving each node, found by scanning the edge table. */
function edgesByNode(graph: RoadGraph): number[][] {
  const byNode: number[][] = Array.from({ length: graph.nodeCount }, () => []);
  for (let e = 0; e < graph.edgeCount; e++) byNode[graph.edgeFrom[e]!]!.push(e);
  return byNode;
}

interface Tables {
  byPoly: number[][];
  byNode: number[][];
}

/** Cheapest cost from snap a to snap b through at least one junction; Infinity when unreachable. */
function plainDijkstra(graph: RoadGraph, { byPoly, byNode }: Tables, a: RoadSnap, b: RoadSnap): number {
  const dist = new Float64Array(graph.nodeCount).fill(Infinity);
  const done = new Uint8Array(graph.nodeCount);
  const queue: [number, number][] = [];
  const push = (cost: number, node: number) => {
    queue.push([cost, node]);
    let i = queue.length - 1;
    while (i > 0 && queue[(i - 1) >> 1]![0] > queue[i]![0]) {
      [queue[i], queue[(i - 1) >> 1]] = [queue[(i - 1) >> 1]!, queue[i]!];
      i = (i - 1) >> 1;
    }
  };
  const pop = (): [number, number] => {
    const top = queue[0]!;
    const last = queue.pop()!;
    if (queue.length > 0) {
      queue[0] = last;
      let i = 0;
      for (;;) {
        const l = 2 * i + 1;
        const r = l + 1;
        let m = i;
        if (l < queue.length && queue[l]![0] < queue[m]![0]) m = l;
        if (r < queue.length && queue[r]![0] < queue[m]![0]) m = r;
        if (m === i) break;
        [queue[i], queue[m]] = [queue[m]!, queue[i]!];
        i = m;
      }
    }
    return top;
  };
  for (const e of byPoly[a.polyId]!) {
    const cost = Math.round(graph.edgeCostDs[e]! * (1 - shareBefore(a, graph, e)));
    const node = graph.edgeTo[e]!;
    if (cost < dist[node]!) {
      dist[node] = cost;
      push(cost, node);
    }
  }
  // Finishing costs at the target poly's start nodes; the search may stop once nothing cheaper can come.
  const finish = new Map<number, number>();
  for (const e of byPoly[b.polyId]!) {
    const node = graph.edgeFrom[e]!;
    const cost = Math.round(graph.edgeCostDs[e]! * shareBefore(b, graph, e));
    finish.set(node, Math.min(finish.get(node) ?? Infinity, cost));
  }
  let best = Infinity;
  while (queue.length > 0) {
    const [cost, node] = pop();
    if (cost >= best) break;
    if (done[node]) continue;
    done[node] = 1;
    const finishing = finish.get(node);
    if (finishing !== undefined) best = Math.min(best, cost + finishing);
    for (const e of byNode[node]!) {
      const next = cost + graph.edgeCostDs[e]!;
      if (next < dist[graph.edgeTo[e]!]!) {
        dist[graph.edgeTo[e]!] = next;
        push(next, graph.edgeTo[e]!);
      }
    }
  }
  return best;
}

function randomRoadPoint(graph: RoadGraph, random: () => number): LatLng {
  const points = edgePoints(graph, Math.floor(random() * graph.edgeCount));
  const seg = Math.floor(random() * (points.length - 1));
  const t = random();
  const [aLat, aLng] = points[seg]!;
  const [bLat, bLng] = points[seg + 1]!;
  return [aLat + t * (bLat - aLat), aLng + t * (bLng - aLng)];
}

// Hundreds of searches over the real graph: seconds on a quiet machine, many more on a busy one.
const PROPERTY_RUN_MS = 60_000;

describe('routing on the shipped graph', { timeout: PROPERTY_RUN_MS }, () => {
  let graph: RoadGraph;
  let tables: Tables;
  const pairs: { from: LatLng; to: LatLng; a: RoadSnap; b: RoadSnap; reference: number }[] = [];

  beforeAll(async () => {
    const file = readFileSync(new URL('../../../public/map/as_suwayda_roads.rgf', import.meta.url));
    graph = buildRoadGraph(await loadGzippedRgf(new Uint8Array(file)));
    tables = { byPoly: edgesByPoly(graph), byNode: edgesByNode(graph) };
    const random = mulberry32(20_260_518);
    while (pairs.length < 500) {
      const from = randomRoadPoint(graph, random);
      const to = randomRoadPoint(graph, random);
      const a = snapToRoad(graph, from[0], from[1]);
      const b = snapToRoad(graph, to[0], to[1]);
      if (!a || !b || a.polyId === b.polyId || haversineMeters(...from, ...to) < 15) continue;
      pairs.push({ from, to, a, b, reference: plainDijkstra(graph, tables, a, b) });
    }
  });

  it('finds legs as cheap as a plain Dijkstra for 500 random pairs', () => {
    const router = new RoadRouter(graph);
    let reachable = 0;
    for (const { from, to, a, b, reference } of pairs) {
      const result = routeBetween(router, {
        fromLat: from[0],
        fromLng: from[1],
        toLat: to[0],
        toLng: to[1],
        headingDeg: null,
        speedKmh: 0,
      });
      if (reference === Infinity) {
        expect(result.usedRoadNetwork).toBe(false);
        continue;
      }
      reachable++;
      expect(result.usedRoadNetwork).toBe(true);
      const expected = Math.max(1, reference / 10 + (a.snapDistanceMeters + b.snapDistanceMeters) / 5);
      expect(result.durationSeconds).toBeCloseTo(expected, 6);
    }
    expect(reachable).toBeGreaterThan(400);
  });

  it('settles the same cost with the bounded multi-target search', () => {
    const router = new RoadRouter(graph);
    for (const { a, b, reference } of pairs.slice(0, 150)) {
      const targets = new Map<number, number[]>();
      for (const e of tables.byPoly[b.polyId]!) {
        const node = graph.edgeFrom[e]!;
        targets.set(node, [
          ...(targets.get(node) ?? []),
          Math.round(graph.edgeCostDs[e]! * shareBefore(b, graph, e)),
        ]);
      }
      runMultiTargetCostDijkstra(router, a, null, 0, targets, 2_147_483_647);
      const estimate = estimateCostFromDijkstra(router, a, b, null, 0);
      expect(estimate).toBe(reference === Infinity ? 2_147_483_647 : reference);
    }
  });
});
