// One driving leg between two points: straight for short hops, along one poly, or an A* search.
import {
  appendPoint,
  haversineMeters,
  isValidCoordinate,
  lineLengthMeters,
  round,
  type LatLng,
} from './geometry';
import { edgePoints, UNREACHABLE, type RoadGraph } from './roadGraph';
import type { RoadRouter } from './roadRouter';
import {
  bestSamePolyMove,
  departureTurnPenaltyDs,
  fractionAfterSnap,
  fractionBeforeSnap,
  polyEdges,
} from './roadCosts';
import type { RoadSnap } from './snapToRoad';

export interface RoadLeg {
  geometry: LatLng[];
  distanceMeters: number;
  durationSeconds: number;
  usedRoadNetwork: boolean;
}

/** Speed assumed for straight estimates, in m/s. */
export const STRAIGHT_SPEED_MS = 9.5;
const SAME_POINT_METERS = 0.5;
const WALKABLE_METERS = 15;
/** Raw points farther than this from their snap are drawn, so the line reaches the shop itself. */
const DRAW_RAW_POINT_METERS = 8;
const FLAT_METERS_PER_DEGREE = 110_800;
const OFF_ROAD_SPEED_MS = 5;

export function emptyLeg(usedRoadNetwork = false): RoadLeg {
  return { geometry: [], distanceMeters: 0, durationSeconds: 0, usedRoadNetwork };
}

/** A straight line between the points at the straight-estimate speed. */
export function straightLeg(
  fromLat: number,
  fromLng: number,
  toLat: number,
  toLng: number,
  usedRoadNetwork = false,
): RoadLeg {
  const geometry: LatLng[] = [];
  appendPoint(geometry, fromLat, fromLng);
  appendPoint(geometry, toLat, toLng);
  const d = haversineMeters(fromLat, fromLng, toLat, toLng);
  const distanceMeters = d < SAME_POINT_METERS ? 0 : d;
  return { geometry, distanceMeters, durationSeconds: distanceMeters / STRAIGHT_SPEED_MS, usedRoadNetwork };
}

export interface LegEnds {
  fromLat: number;
  fromLng: number;
  fromSnap: RoadSnap | null;
  toLat: number;
  toLng: number;
  toSnap: RoadSnap | null;
}

/** Heading and speed describe the vehicle at the from point. */
export function computeRoadLeg(
  router: RoadRouter,
  ends: LegEnds,
  headingDeg: number | null,
  speedKmh: number,
): RoadLeg {
  const { fromLat, fromLng, fromSnap, toLat, toLng, toSnap } = ends;
  if (!isValidCoordinate(fromLat, fromLng) || !isValidCoordinate(toLat, toLng)) return emptyLeg();
  const graph = router.graph;
  const d = haversineMeters(fromLat, fromLng, toLat, toLng);
  if (d < WALKABLE_METERS) return straightLeg(fromLat, fromLng, toLat, toLng, graph !== null);
  if (!graph || !fromSnap || !toSnap) return straightLeg(fromLat, fromLng, toLat, toLng);

  let bestCost = UNREACHABLE;
  let samePolyLeg: RoadLeg | null = null;
  const move = bestSamePolyMove(graph, fromSnap, toSnap, headingDeg, speedKmh);
  if (move) {
    samePolyLeg = samePolyRoadLeg(graph, ends, move.edge);
    if (departureTurnPenaltyDs(fromSnap, move.edge, headingDeg, speedKmh) === 0) return samePolyLeg;
    bestCost = move.costDs;
  }

  const found = searchRoadPath(router, fromSnap, toSnap, headingDeg, speedKmh, bestCost);
  if (!found) return samePolyLeg ?? straightLeg(fromLat, fromLng, toLat, toLng);
  return pathRoadLeg(router, ends, found, headingDeg, speedKmh);
}

function samePolyRoadLeg(graph: RoadGraph, ends: LegEnds, edge: number): RoadLeg {
  const a = ends.fromSnap!;
  const b = ends.toSnap!;
  const points = edgePoints(graph, a.canonicalEdge);
  const geometry: LatLng[] = [];
  if (a.snapDistanceMeters > DRAW_RAW_POINT_METERS) appendPoint(geometry, ends.fromLat, ends.fromLng);
  appendPoint(geometry, a.snappedLat, a.snappedLng);
  const forward = a.segIndex < b.segIndex || (a.segIndex === b.segIndex && a.segT <= b.segT);
  if (forward) {
    for (let i = a.segIndex + 1; i <= b.segIndex; i++) appendPoint(geometry, ...points[i]!);
  } else {
    for (let i = a.segIndex; i > b.segIndex; i--) appendPoint(geometry, ...points[i]!);
  }
  appendPoint(geometry, b.snappedLat, b.snappedLng);
  if (b.snapDistanceMeters > DRAW_RAW_POINT_METERS) appendPoint(geometry, ends.toLat, ends.toLng);
  const distanceMeters = lineLengthMeters(geometry);
  const costDs = graph.edgeCostDs[edge]!;
  const speedMs = costDs > 0 ? (graph.edgeDistM[edge]! * 10) / costDs : STRAIGHT_SPEED_MS;
  return {
    geometry,
    distanceMeters,
    durationSeconds: Math.max(1, distanceMeters / Math.max(3, speedMs)),
    usedRoadNetwork: true,
  };
}

/** Where a search leaves the source poly: the end node of each of its edges, with the partial cost. */
export interface SearchSeed {
  node: number;
  edge: number;
  costDs: number;
  penaltyDs: number;
}

export function searchSeeds(
  graph: RoadGraph,
  snap: RoadSnap,
  headingDeg: number | null,
  speedKmh: number,
): SearchSeed[] {
  return polyEdges(graph, snap).map((edge) => {
    const penaltyDs = departureTurnPenaltyDs(snap, edge, headingDeg, speedKmh);
    return {
      node: graph.edgeTo[edge]!,
      edge,
      costDs: round(graph.edgeCostDs[edge]! * fractionAfterSnap(snap, edge)) + penaltyDs,
      penaltyDs,
    };
  });
}

export interface FoundPath {
  totalCostDs: number;
  entryNode: number;
  targetEdge: number;
}

export function searchRoadPath(
  router: RoadRouter,
  fromSnap: RoadSnap,
  toSnap: RoadSnap,
  headingDeg: number | null,
  speedKmh: number,
  bestKnownCost: number,
): FoundPath | null {
  const graph = router.graph!;
  const targetEdges = polyEdges(graph, toSnap);
  const entryNodes = targetEdges.map((edge) => graph.edgeFrom[edge]!);
  const entryCosts = targetEdges.map((edge) =>
    round(graph.edgeCostDs[edge]! * fractionBeforeSnap(toSnap, edge)),
  );
  const perMeter = graph.heuristicDsPerMeter;
  const lngScale = Math.max(0.1, Math.cos((toSnap.snappedLat * Math.PI) / 180));
  const entryLat = entryNodes.map((n) => graph.nodeLatE6[n]! / 1e6);
  const entryLng = entryNodes.map((n) => graph.nodeLonE6[n]! / 1e6);
  const heuristic = (node: number): number => {
    if (perMeter === 0) return 0;
    const lat = graph.nodeLatE6[node]! / 1e6;
    const lng = graph.nodeLonE6[node]! / 1e6;
    let nearest = Infinity;
    for (let i = 0; i < entryLat.length; i++) {
      const dy = lat - entryLat[i]!;
      const dx = (lng - entryLng[i]!) * lngScale;
      nearest = Math.min(nearest, Math.sqrt(dx * dx + dy * dy) * FLAT_METERS_PER_DEGREE);
    }
    return Math.floor(nearest * perMeter);
  };

  router.beginSearch();
  const heap = router.heap;
  const dist = router.searchDistCost;
  const cachedHeuristic = router.searchHeuristicDs;
  for (const seed of searchSeeds(graph, fromSnap, headingDeg, speedKmh)) {
    if (router.isLabelled(seed.node) && dist[seed.node]! <= seed.costDs) continue;
    router.label(seed.node, seed.costDs, -1, -1, seed.edge);
    cachedHeuristic[seed.node] = heuristic(seed.node);
    heap.push(seed.costDs + cachedHeuristic[seed.node]!, seed.node);
  }

  let best: FoundPath | null = null;
  let bestCost = bestKnownCost;
  // Hot loop: the arrays are held in locals and labels written directly.
  const { headOffset, edgeTo, edgeCostDs } = graph;
  const stamp = router.searchStamp;
  const prevNode = router.searchPrevNode;
  const prevEdge = router.searchPrevEdge;
  const seedEdges = router.searchSeedEdge;
  const epoch = router.searchEpoch;
  while (heap.size > 0) {
    const f = heap.peekCost();
    const node = heap.peekNode();
    heap.pop();
    if (f >= bestCost) break;
    const g = dist[node]!;
    if (f > g + cachedHeuristic[node]!) continue;
    for (let i = 0; i < entryNodes.length; i++) {
      if (entryNodes[i] !== node) continue;
      const total = g + entryCosts[i]!;
      if (total < bestCost) {
        bestCost = total;
        best = { totalCostDs: total, entryNode: node, targetEdge: targetEdges[i]! };
      }
    }
    const seedEdge = seedEdges[node]!;
    const lastEdge = headOffset[node + 1]!;
    for (let e = headOffset[node]!; e < lastEdge; e++) {
      const to = edgeTo[e]!;
      const ng = g + edgeCostDs[e]!;
      const seen = stamp[to] === epoch;
      if (seen && ng >= dist[to]!) continue;
      const h = seen ? cachedHeuristic[to]! : heuristic(to);
      if (ng + h >= bestCost) continue;
      stamp[to] = epoch;
      dist[to] = ng;
      prevNode[to] = node;
      prevEdge[to] = e;
      seedEdges[to] = seedEdge;
      cachedHeuristic[to] = h;
      heap.push(ng + h, to);
    }
  }
  return best;
}

function pathRoadLeg(
  router: RoadRouter,
  ends: LegEnds,
  found: FoundPath,
  headingDeg: number | null,
  speedKmh: number,
): RoadLeg {
  const graph = router.graph!;
  const fromSnap = ends.fromSnap!;
  const toSnap = ends.toSnap!;
  const pathEdges: number[] = [];
  for (let node = found.entryNode; router.searchPrevEdge[node]! >= 0; node = router.searchPrevNode[node]!) {
    pathEdges.push(router.searchPrevEdge[node]!);
  }
  pathEdges.reverse();
  const seedEdge = router.searchSeedEdge[found.entryNode]!;

  const geometry: LatLng[] = [];
  if (fromSnap.snapDistanceMeters > DRAW_RAW_POINT_METERS) appendPoint(geometry, ends.fromLat, ends.fromLng);
  appendPoint(geometry, fromSnap.snappedLat, fromSnap.snappedLng);
  const seedPoints = edgePoints(graph, seedEdge);
  for (let i = segmentOnEdge(fromSnap, seedEdge, seedPoints.length) + 1; i < seedPoints.length; i++) {
    appendPoint(geometry, ...seedPoints[i]!);
  }
  for (const edge of pathEdges) {
    for (const point of edgePoints(graph, edge)) appendPoint(geometry, ...point);
  }
  const targetPoints = edgePoints(graph, found.targetEdge);
  const targetSegment = segmentOnEdge(toSnap, found.targetEdge, targetPoints.length);
  for (let i = 0; i <= targetSegment; i++) appendPoint(geometry, ...targetPoints[i]!);
  appendPoint(geometry, toSnap.snappedLat, toSnap.snappedLng);
  if (toSnap.snapDistanceMeters > DRAW_RAW_POINT_METERS) appendPoint(geometry, ends.toLat, ends.toLng);

  const penaltyDs = departureTurnPenaltyDs(fromSnap, seedEdge, headingDeg, speedKmh);
  return {
    geometry,
    distanceMeters: lineLengthMeters(geometry),
    durationSeconds: Math.max(
      1,
      (found.totalCostDs - penaltyDs) / 10 +
        (fromSnap.snapDistanceMeters + toSnap.snapDistanceMeters) / OFF_ROAD_SPEED_MS,
    ),
    usedRoadNetwork: true,
  };
}

/** Index of the snapped segment counted along the given edge of the snap's poly. */
function segmentOnEdge(snap: RoadSnap, edge: number, pointCount: number): number {
  return edge === snap.canonicalEdge ? snap.segIndex : pointCount - 2 - snap.segIndex;
}
