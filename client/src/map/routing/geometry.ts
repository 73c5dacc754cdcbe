// Spherical helpers shared by the router and the route-following code.

/** [latitude, longitude] in decimal degrees. */
export type LatLng = [number, number];

export const EARTH_RADIUS_M = 6_371_000;
const RAD = Math.PI / 180;

/** Halves round upwards, as Math.round does. */
export const round = Math.round;

export function isValidCoordinate(lat: number, lng: number): boolean {
  return (
    Number.isFinite(lat) &&
    Number.isFinite(lng) &&
    lat >= -90 &&
    lat <= 90 &&
    lng >= -180 &&
    lng <= 180 &&
    !(lat === 0 && lng === 0)
  );
}

export function isValidPoint(point: unknown): point is LatLng {
  return (
    Array.isArray(point) &&
    point.length >= 2 &&
    typeof point[0] === 'number' &&
    typeof point[1] === 'number' &&
    isValidCoordinate(point[0], point[1])
  );
}

export function haversineMeters(lat1: number, lng1: number, lat2: number, lng2: number): number {
  const dLat = (lat2 - lat1) * RAD;
  const dLng = (lng2 - lng1) * RAD;
  const s = Math.sin(dLat / 2) ** 2 + Math.cos(lat1 * RAD) * Math.cos(lat2 * RAD) * Math.sin(dLng / 2) ** 2;
  return 2 * EARTH_RADIUS_M * Math.asin(Math.min(1, Math.sqrt(s)));
}

/** Initial great-circle bearing, 0 ≤ result < 360. */
export function bearingDeg(lat1: number, lng1: number, lat2: number, lng2: number): number {
  const p1 = lat1 * RAD;
  const p2 = lat2 * RAD;
  const dLng = (lng2 - lng1) * RAD;
  const y = Math.sin(dLng) * Math.cos(p2);
  const x = Math.cos(p1) * Math.sin(p2) - Math.sin(p1) * Math.cos(p2) * Math.cos(dLng);
  return (((Math.atan2(y, x) / RAD) % 360) + 360) % 360;
}

/** Smallest angle between two bearings, 0 … 180. */
export function bearingDifferenceDeg(a: number, b: number): number {
  return Math.abs(((((a - b) % 360) + 540) % 360) - 180);
}

export function oppositeBearing(bearing: number): number {
  return (bearing + 180) % 360;
}

/** Appends a point unless it is invalid or within a microdegree of the last point kept. */
export function appendPoint(line: LatLng[], lat: number, lng: number): void {
  if (!isValidCoordinate(lat, lng)) return;
  const last = line[line.length - 1];
  if (last && Math.abs(last[0] - lat) <= 0.000001 && Math.abs(last[1] - lng) <= 0.000001) return;
  line.push([lat, lng]);
}

export function appendLine(line: LatLng[], points: readonly LatLng[]): void {
  for (const [lat, lng] of points) appendPoint(line, lat, lng);
}

export function lineLengthMeters(line: readonly LatLng[]): number {
  let total = 0;
  for (let i = 1; i < line.length; i++) {
    const a = line[i - 1]!;
    const b = line[i]!;
    total += haversineMeters(a[0], a[1], b[0], b[1]);
  }
  return total;
}

export interface Projection {
  lat: number;
  lng: number;
  /** 0 … 1 along the segment. */
  t: number;
}

/**
 * Projects a point onto segment a–b in a plane whose longitudes are scaled by lngScale
 * (the cosine of the point's latitude, at least 0.1), then interpolates in degrees.
 */
export function projectOntoSegment(
  lat: number,
  lng: number,
  aLat: number,
  aLng: number,
  bLat: number,
  bLng: number,
  lngScale: number,
): Projection {
  const dx = (bLng - aLng) * lngScale;
  const dy = bLat - aLat;
  const lengthSquared = dx * dx + dy * dy;
  let t = 0;
  if (Math.sqrt(lengthSquared) >= 1e-9) {
    t = ((lng - aLng) * lngScale * dx + (lat - aLat) * dy) / lengthSquared;
    t = Math.min(1, Math.max(0, t));
  }
  return { lat: aLat + t * (bLat - aLat), lng: aLng + t * (bLng - aLng), t };
}

export function longitudeScale(lat: number): number {
  return Math.max(0.1, Math.cos(lat * RAD));
}
