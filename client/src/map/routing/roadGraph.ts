// The road graph with the indexes the router needs: per-poly edges, a snapping grid, an A* bound.
import type { RgfGraph } from './rgfReader';
import { haversineMeters, isValidCoordinate, type LatLng } from './geometry';

export interface RoadGraph extends RgfGraph {
  /** Per poly: the first edge walking it forwards, −1 when none. */
  polyToForwardEdge: Int32Array;
  /** Per poly: the first edge walking it backwards, −1 when none. */
  polyToReverseEdge: Int32Array;
  /** 0.01° cells keyed "floor(lat ÷ 0.01):floor(lng ÷ 0.01)", each listing canonical edges. */
  gridCells: Map<string, number[]>;
  /** Lower bound of cost per metre of straight distance; 0 disables the heuristic. */
  heuristicDsPerMeter: number;
}

export const UNREACHABLE = 2_147_483_647;
const CELL_DEGREES = 0.01;
const BASE_MAX_SPEED_MS = 35;

export function polyOfEdge(graph: RgfGraph, edge: number): number {
  const ref = graph.edgePolyRef[edge]!;
  return ref >= 0 ? ref : -ref - 1;
}

export function isForwardEdge(graph: RgfGraph, edge: number): boolean {
  return graph.edgePolyRef[edge]! >= 0;
}

/** The first edge in file order that walks the poly: positions on the poly are measured along it. */
export function canonicalEdgeOfPoly(graph: RoadGraph, poly: number): number {
  const forward = graph.polyToForwardEdge[poly]!;
  const reverse = graph.polyToReverseEdge[poly]!;
  if (forward < 0) return reverse;
  if (reverse < 0) return forward;
  return Math.min(forward, reverse);
}

/** The poly's edge in the opposite direction to the given one, −1 when the piece is one-way. */
export function oppositeEdge(graph: RoadGraph, edge: number): number {
  const poly = polyOfEdge(graph, edge);
  return isForwardEdge(graph, edge) ? graph.polyToReverseEdge[poly]! : graph.polyToForwardEdge[poly]!;
}

export function cellIndex(degrees: number): number {
  return Math.floor(degrees / CELL_DEGREES);
}

export function cellKey(latCell: number, lngCell: number): string {
  return `${latCell}:${lngCell}`;
}

function nodeDistanceMeters(graph: RgfGraph, a: number, b: number): number {
  return haversineMeters(
    graph.nodeLatE6[a]! / 1e6,
    graph.nodeLonE6[a]! / 1e6,
    graph.nodeLatE6[b]! / 1e6,
    graph.nodeLonE6[b]! / 1e6,
  );
}

export function buildRoadGraph(rgf: RgfGraph): RoadGraph {
  const polyToForwardEdge = new Int32Array(rgf.polyCount).fill(-1);
  const polyToReverseEdge = new Int32Array(rgf.polyCount).fill(-1);
  const gridCells = new Map<string, number[]>();
  let maxSpeedMs = BASE_MAX_SPEED_MS;
  let freeLongEdge = false;

  for (let e = 0; e < rgf.edgeCount; e++) {
    const ref = rgf.edgePolyRef[e]!;
    const poly = ref >= 0 ? ref : -ref - 1;
    const firstOfPoly = polyToForwardEdge[poly] === -1 && polyToReverseEdge[poly] === -1;
    if (ref >= 0) {
      if (polyToForwardEdge[poly] === -1) polyToForwardEdge[poly] = e;
    } else if (polyToReverseEdge[poly] === -1) {
      polyToReverseEdge[poly] = e;
    }

    const lengthM = Math.max(rgf.edgeDistM[e]!, nodeDistanceMeters(rgf, rgf.edgeFrom[e]!, rgf.edgeTo[e]!));
    const costDs = rgf.edgeCostDs[e]!;
    if (costDs > 0) maxSpeedMs = Math.max(maxSpeedMs, (lengthM * 10) / costDs);
    else if (lengthM > 1) freeLongEdge = true;

    if (firstOfPoly) addToGrid(rgf, gridCells, e, poly);
  }

  return {
    ...rgf,
    polyToForwardEdge,
    polyToReverseEdge,
    gridCells,
    heuristicDsPerMeter: freeLongEdge ? 0 : 10 / (maxSpeedMs * 1.05),
  };
}

function addToGrid(rgf: RgfGraph, grid: Map<string, number[]>, edge: number, poly: number): void {
  const from = rgf.edgeFrom[edge]!;
  const to = rgf.edgeTo[edge]!;
  let minLat = Math.min(rgf.nodeLatE6[from]!, rgf.nodeLatE6[to]!);
  let maxLat = Math.max(rgf.nodeLatE6[from]!, rgf.nodeLatE6[to]!);
  let minLon = Math.min(rgf.nodeLonE6[from]!, rgf.nodeLonE6[to]!);
  let maxLon = Math.max(rgf.nodeLonE6[from]!, rgf.nodeLonE6[to]!);
  for (let i = rgf.polyStart[poly]!; i < rgf.polyStart[poly + 1]!; i++) {
    minLat = Math.min(minLat, rgf.shapeLatE6[i]!);
    maxLat = Math.max(maxLat, rgf.shapeLatE6[i]!);
    minLon = Math.min(minLon, rgf.shapeLonE6[i]!);
    maxLon = Math.max(maxLon, rgf.shapeLonE6[i]!);
  }
  const lastLatCell = cellIndex(maxLat / 1e6);
  const lastLonCell = cellIndex(maxLon / 1e6);
  for (let latCell = cellIndex(minLat / 1e6); latCell <= lastLatCell; latCell++) {
    for (let lonCell = cellIndex(minLon / 1e6); lonCell <= lastLonCell; lonCell++) {
      const key = cellKey(latCell, lonCell);
      const list = grid.get(key);
      if (list) list.push(edge);
      else grid.set(key, [edge]);
    }
  }
}

/** Canonical edges listed in the (2r + 1)² cells around a point, each once, in order of first appearance. */
export function candidateEdgesNear(graph: RoadGraph, lat: number, lng: number, radius: number): number[] {
  if (!isValidCoordinate(lat, lng)) return [];
  const latCell = cellIndex(lat);
  const lngCell = cellIndex(lng);
  const seen = new Set<number>();
  const result: number[] = [];
  for (let dLat = -radius; dLat <= radius; dLat++) {
    for (let dLng = -radius; dLng <= radius; dLng++) {
      const edges = graph.gridCells.get(cellKey(latCell + dLat, lngCell + dLng));
      if (!edges) continue;
      for (const edge of edges) {
        if (seen.has(edge)) continue;
        seen.add(edge);
        result.push(edge);
      }
    }
  }
  return result;
}

/** Full geometry of an edge: its from node, the poly's points in walking order, its to node. */
export function edgePoints(graph: RgfGraph, edge: number): LatLng[] {
  const poly = polyOfEdge(graph, edge);
  const start = graph.polyStart[poly]!;
  const end = graph.polyStart[poly + 1]!;
  const from = graph.edgeFrom[edge]!;
  const to = graph.edgeTo[edge]!;
  const points: LatLng[] = [[graph.nodeLatE6[from]! / 1e6, graph.nodeLonE6[from]! / 1e6]];
  if (isForwardEdge(graph, edge)) {
    for (let i = start; i < end; i++) points.push([graph.shapeLatE6[i]! / 1e6, graph.shapeLonE6[i]! / 1e6]);
  } else {
    for (let i = end - 1; i >= start; i--)
      points.push([graph.shapeLatE6[i]! / 1e6, graph.shapeLonE6[i]! / 1e6]);
  }
  points.push([graph.nodeLatE6[to]! / 1e6, graph.nodeLonE6[to]! / 1e6]);
  return points;
}
