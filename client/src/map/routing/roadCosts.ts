// Cost pieces shared by the leg search and the stop ordering: departure turns, partial edges, same-poly moves.
import { bearingDifferenceDeg, oppositeBearing, round } from './geometry';
import { oppositeEdge, UNREACHABLE, type RoadGraph } from './roadGraph';
import { isHeadingUsable, type RoadSnap } from './snapToRoad';

/** Turning back against the driving direction costs 45 s. */
const FULL_TURN_PENALTY_DS = 450;
const FREE_TURN_DEG = 70;
const FULL_TURN_DEG = 115;

/** Extra cost of leaving the snapped point along an edge whose direction differs from the heading. */
export function departureTurnPenaltyDs(
  snap: RoadSnap,
  edge: number,
  headingDeg: number | null,
  speedKmh: number,
): number {
  if (headingDeg === null || !isHeadingUsable(headingDeg, speedKmh)) return 0;
  const travel = edge === snap.canonicalEdge ? snap.segBearingDeg : oppositeBearing(snap.segBearingDeg);
  const delta = bearingDifferenceDeg(travel, headingDeg);
  if (delta <= FREE_TURN_DEG) return 0;
  if (delta >= FULL_TURN_DEG) return FULL_TURN_PENALTY_DS;
  return round(((delta - FREE_TURN_DEG) / (FULL_TURN_DEG - FREE_TURN_DEG)) * FULL_TURN_PENALTY_DS);
}

/** Share of an edge from the snapped point to the edge's end. */
export function fractionAfterSnap(snap: RoadSnap, edge: number): number {
  return edge === snap.canonicalEdge ? 1 - snap.fractionAlong : snap.fractionAlong;
}

/** Share of an edge from the edge's start to the snapped point. */
export function fractionBeforeSnap(snap: RoadSnap, edge: number): number {
  return edge === snap.canonicalEdge ? snap.fractionAlong : 1 - snap.fractionAlong;
}

/** The edges of the snapped poly: the canonical one first, then its opposite when the piece is two-way. */
export function polyEdges(graph: RoadGraph, snap: RoadSnap): number[] {
  const opposite = oppositeEdge(graph, snap.canonicalEdge);
  return opposite >= 0 ? [snap.canonicalEdge, opposite] : [snap.canonicalEdge];
}

export interface SamePolyMove {
  costDs: number;
  edge: number;
}

/** Cheapest way from a to b without leaving their poly, or null when the polys differ or no direction is allowed. */
export function bestSamePolyMove(
  graph: RoadGraph,
  a: RoadSnap,
  b: RoadSnap,
  headingDeg: number | null,
  speedKmh: number,
): SamePolyMove | null {
  if (a.polyId !== b.polyId) return null;
  const delta = b.fractionAlong - a.fractionAlong;
  const candidates: number[] = [];
  if (delta >= 0) candidates.push(a.canonicalEdge);
  if (delta <= 0) {
    const opposite = oppositeEdge(graph, a.canonicalEdge);
    if (opposite >= 0) candidates.push(opposite);
  }
  let best: SamePolyMove | null = null;
  for (const edge of candidates) {
    const costDs =
      round(graph.edgeCostDs[edge]! * Math.abs(delta)) +
      departureTurnPenaltyDs(a, edge, headingDeg, speedKmh);
    if (!best || costDs < best.costDs) best = { costDs, edge };
  }
  return best;
}

export function computeSamePolyCostDs(
  graph: RoadGraph,
  a: RoadSnap,
  b: RoadSnap,
  headingDeg: number | null,
  speedKmh: number,
): number {
  return bestSamePolyMove(graph, a, b, headingDeg, speedKmh)?.costDs ?? UNREACHABLE;
}
