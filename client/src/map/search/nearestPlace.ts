// The place that names a position on the map ("near …", "inside …").
import { distanceKm, isValidCoordinate } from '../../core/rules/coordinates';
import type { Place } from './place';

export function nearestPlace(
  places: readonly Place[],
  lat: number,
  lng: number,
): { place: Place; distanceM: number } | null {
  if (places.length === 0 || !isValidCoordinate(lat, lng)) return null;
  let best: { place: Place; distanceM: number } | null = null;
  for (const place of places) {
    if (!isValidCoordinate(place.lat, place.lon)) continue;
    const distanceM = distanceKm({ lat, lng }, { lat: place.lat, lng: place.lon }) * 1000;
    if (best === null || distanceM < best.distanceM) best = { place, distanceM };
  }
  return best;
}
