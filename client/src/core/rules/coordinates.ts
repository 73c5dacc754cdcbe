// Positions are { lat, lng } in decimal degrees. (0, 0) is what a broken fix reports, so it never
// counts as a real place.

export interface LatLng {
  lat: number;
  lng: number;
}

/** The region's centre, used when nothing better is known. */
export const defaultMapCentre: LatLng = { lat: 32.7089, lng: 36.5695 };

const EARTH_RADIUS_KM = 6371;
const AVERAGE_DRIVING_KMH = 32;

export function isValidCoordinate(lat: unknown, lng: unknown): boolean {
  return (
    typeof lat === 'number' &&
    typeof lng === 'number' &&
    Number.isFinite(lat) &&
    Number.isFinite(lng) &&
    Math.abs(lat) <= 90 &&
    Math.abs(lng) <= 180 &&
    !(lat === 0 && lng === 0)
  );
}

function radians(degrees: number): number {
  return (degrees * Math.PI) / 180;
}

/** Great-circle distance (haversine); 0 when any value is not a finite number. */
export function distanceKm(a: LatLng, b: LatLng): number {
  if (![a.lat, a.lng, b.lat, b.lng].every(Number.isFinite)) return 0;
  const dLat = radians(b.lat - a.lat);
  const dLng = radians(b.lng - a.lng);
  const h =
    Math.sin(dLat / 2) ** 2 + Math.cos(radians(a.lat)) * Math.cos(radians(b.lat)) * Math.sin(dLng / 2) ** 2;
  const clamped = Math.min(1, Math.max(0, h));
  return 2 * EARTH_RADIUS_KM * Math.atan2(Math.sqrt(clamped), Math.sqrt(1 - clamped));
}

/** Minutes of driving at an average town speed, never below one. */
export function etaMinutes(km: number): number {
  if (!Number.isFinite(km) || km <= 0) return 1;
  return Math.max(1, Math.round((km / AVERAGE_DRIVING_KMH) * 60));
}

/** Metres below one kilometre (at least 50, the precision of a fix), else kilometres. */
export function distanceLabel(km: number): string {
  if (!Number.isFinite(km) || km <= 0) return '50 م';
  const metres = Math.round(km * 1000);
  if (metres < 1000) return `${Math.max(50, metres)} م`;
  return `${km.toFixed(1)} كم`;
}
