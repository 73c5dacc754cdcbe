// Snapping a coordinate to the nearest road piece, optionally preferring the driving direction.
import {
  bearingDeg,
  bearingDifferenceDeg,
  haversineMeters,
  isValidCoordinate,
  longitudeScale,
  oppositeBearing,
  projectOntoSegment,
} from './geometry';
import { candidateEdgesNear, edgePoints, oppositeEdge, polyOfEdge, type RoadGraph } from './roadGraph';

export interface RoadSnap {
  inputLat: number;
  inputLng: number;
  snappedLat: number;
  snappedLng: number;
  snapDistanceMeters: number;
  polyId: number;
  /** The edge the poly was found through; positions along the poly are measured in its direction. */
  canonicalEdge: number;
  /** 0 … 1 of the canonical edge's length from its start to the snapped point. */
  fractionAlong: number;
  segIndex: number;
  segT: number;
  /** Bearing of the snapped segment in the canonical edge's direction. */
  segBearingDeg: number;
}

export const DEFAULT_MAX_SNAP_METERS = 4000;
/** Below this speed a heading is noise (a parked or crawling vehicle). */
export const MIN_HEADING_SPEED_KMH = 3.8;
const NEAR_ENOUGH_METERS = 350;
const WIDE_RINGS = [1, 2, 4, 6];
const HEADING_WEIGHT_METERS = 28;
const TRACK_CLASS = 8;

export function isHeadingUsable(headingDeg: number | null | undefined, speedKmh: number): boolean {
  return (
    typeof headingDeg === 'number' &&
    Number.isFinite(headingDeg) &&
    Number.isFinite(speedKmh) &&
    speedKmh >= MIN_HEADING_SPEED_KMH
  );
}

export function snapToRoad(
  graph: RoadGraph,
  lat: number,
  lng: number,
  headingDeg: number | null = null,
  speedKmh = 0,
  maxDistanceMeters = DEFAULT_MAX_SNAP_METERS,
): RoadSnap | null {
  if (!isValidCoordinate(lat, lng)) return null;
  const headingAware = isHeadingUsable(headingDeg, speedKmh);
  const heading = headingDeg ?? 0;
  const lngScale = longitudeScale(lat);
  const rings = maxDistanceMeters <= NEAR_ENOUGH_METERS ? [1] : WIDE_RINGS;
  let best = null as RoadSnap | null;
  let bestScore = Infinity;

  for (const radius of rings) {
    for (const edge of candidateEdgesNear(graph, lat, lng, radius)) {
      const points = edgePoints(graph, edge);
      if (points.length < 2) continue;
      const twoWay = oppositeEdge(graph, edge) >= 0;
      const classPenalty = graph.edgeClass[edge] === TRACK_CLASS ? (headingAware ? 5 : 12) : 0;
      for (let seg = 0; seg + 1 < points.length; seg++) {
        const [aLat, aLng] = points[seg]!;
        const [bLat, bLng] = points[seg + 1]!;
        const projection = projectOntoSegment(lat, lng, aLat, aLng, bLat, bLng, lngScale);
        const distance = haversineMeters(lat, lng, projection.lat, projection.lng);
        let segBearing = NaN;
        let score = distance + classPenalty;
        if (headingAware) {
          segBearing = bearingDeg(aLat, aLng, bLat, bLng);
          let delta = bearingDifferenceDeg(heading, segBearing);
          if (twoWay) delta = Math.min(delta, bearingDifferenceDeg(heading, oppositeBearing(segBearing)));
          score += HEADING_WEIGHT_METERS * Math.sin(((delta / 2) * Math.PI) / 180) ** 2;
        }
        if (score >= bestScore) continue;
        bestScore = score;
        if (!headingAware) segBearing = bearingDeg(aLat, aLng, bLat, bLng);
        best = {
          inputLat: lat,
          inputLng: lng,
          snappedLat: projection.lat,
          snappedLng: projection.lng,
          snapDistanceMeters: distance,
          polyId: polyOfEdge(graph, edge),
          canonicalEdge: edge,
          fractionAlong: fractionAlong(points, seg, projection.t),
          segIndex: seg,
          segT: projection.t,
          segBearingDeg: segBearing,
        };
      }
    }
    if (best && best.snapDistanceMeters <= NEAR_ENOUGH_METERS) break;
  }
  return best && best.snapDistanceMeters <= maxDistanceMeters ? best : null;
}

function fractionAlong(points: readonly [number, number][], seg: number, t: number): number {
  let before = 0;
  let total = 0;
  for (let i = 0; i + 1 < points.length; i++) {
    const a = points[i]!;
    const b = points[i + 1]!;
    const length = haversineMeters(a[0], a[1], b[0], b[1]);
    if (i < seg) before += length;
    if (i === seg) before += t * length;
    total += length;
  }
  return Math.min(1, Math.max(0, before / Math.max(0.01, total)));
}
