// Following a computed route while driving: where on the line the vehicle is, and the line still ahead.
import {
  appendPoint,
  bearingDeg,
  bearingDifferenceDeg,
  haversineMeters,
  isValidCoordinate,
  isValidPoint,
  longitudeScale,
  projectOntoSegment,
  type LatLng,
} from './geometry';

export interface PolylineSnap {
  point: LatLng;
  distanceMeters: number;
  segmentIndex: number;
  segmentFraction: number;
  segmentBearingDeg: number;
  remainingDistanceMeters: number;
}

const HEADING_WEIGHT_METERS = 16;
const MIN_HEADING_SEGMENT_METERS = 2;
/** The vehicle drawn off the line only when it is visibly off the road but not lost. */
const SHOW_POSITION_MIN_METERS = 18;
const SHOW_POSITION_MAX_METERS = 45;

function validPoints(polyline: readonly LatLng[]): LatLng[] {
  return polyline.filter((point) => isValidPoint(point));
}

/** Penalty that keeps a snap near the last matched segment: going back costs more than skipping ahead. */
function hintPenalty(hint: number, segment: number): number {
  if (hint - segment > 1) return Math.min(18, (hint - segment - 1) * 6);
  if (segment - hint > 12) return Math.min(14, (segment - hint - 12) * 1.5);
  return 0;
}

export function snapToPolyline(
  position: LatLng,
  polyline: readonly LatLng[],
  headingDeg: number | null,
  hintSegmentIndex = -1,
): PolylineSnap | null {
  const points = validPoints(polyline);
  if (points.length < 2 || !isValidPoint(position)) return null;
  const [lat, lng] = position;
  const lngScale = longitudeScale(lat);
  const segmentCount = points.length - 1;
  const hasHint =
    Number.isInteger(hintSegmentIndex) && hintSegmentIndex >= 0 && hintSegmentIndex < segmentCount;
  const lengths = points.slice(1).map((b, j) => haversineMeters(points[j]![0], points[j]![1], b[0], b[1]));

  let best: { j: number; t: number; lat: number; lng: number; distance: number; bearing: number } | null =
    null;
  let bestScore = Infinity;
  for (let j = 0; j < segmentCount; j++) {
    const [aLat, aLng] = points[j]!;
    const [bLat, bLng] = points[j + 1]!;
    const projection = projectOntoSegment(lat, lng, aLat, aLng, bLat, bLng, lngScale);
    const distance = haversineMeters(lat, lng, projection.lat, projection.lng);
    const bearing = bearingDeg(aLat, aLng, bLat, bLng);
    let score = distance;
    if (headingDeg !== null && Number.isFinite(headingDeg) && lengths[j]! >= MIN_HEADING_SEGMENT_METERS) {
      const delta = bearingDifferenceDeg(headingDeg, bearing);
      score += HEADING_WEIGHT_METERS * Math.sin(((delta / 2) * Math.PI) / 180) ** 2;
    }
    if (hasHint) score += hintPenalty(hintSegmentIndex, j);
    if (score < bestScore) {
      bestScore = score;
      best = { j, t: projection.t, lat: projection.lat, lng: projection.lng, distance, bearing };
    }
  }
  if (!best) return null;
  let remaining = (1 - best.t) * lengths[best.j]!;
  for (let j = best.j + 1; j < segmentCount; j++) remaining += lengths[j]!;
  return {
    point: [best.lat, best.lng],
    distanceMeters: best.distance,
    segmentIndex: best.j,
    segmentFraction: best.t,
    segmentBearingDeg: best.bearing,
    remainingDistanceMeters: remaining,
  };
}

/** The part of the route still ahead of a snap, starting at the vehicle when it is somewhat off the line. */
export function trimRouteAhead(
  polyline: readonly LatLng[],
  snap: PolylineSnap,
  position: LatLng | null,
): LatLng[] {
  const points = validPoints(polyline);
  if (points.length < 2) return [];
  const line: LatLng[] = [];
  if (
    position &&
    isValidCoordinate(position[0], position[1]) &&
    snap.distanceMeters > SHOW_POSITION_MIN_METERS &&
    snap.distanceMeters <= SHOW_POSITION_MAX_METERS
  ) {
    appendPoint(line, position[0], position[1]);
  }
  appendPoint(line, snap.point[0], snap.point[1]);
  for (let i = snap.segmentIndex + 1; i < points.length; i++) appendPoint(line, points[i]![0], points[i]![1]);
  if (line.length === 1) line.push(points[points.length - 1]!);
  return line;
}
