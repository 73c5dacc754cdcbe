// Turn-by-turn navigation is left to the public maps service; its address is a build setting.
import { isValidCoordinate } from '../../core/rules/coordinates';

const DEFAULT_DIRECTIONS_BASE = 'https://www.google.com/maps/dir/';

function configuredBase(): string {
  const value: unknown = import.meta.env.VITE_ZV_DIRECTIONS_BASE;
  return typeof value === 'string' && value.trim() !== '' ? value.trim() : DEFAULT_DIRECTIONS_BASE;
}

export function directionsLink(lat: unknown, lng: unknown, base: string = configuredBase()): string {
  if (!isValidCoordinate(lat, lng)) return base;
  const destination = `${(lat as number).toFixed(6)},${(lng as number).toFixed(6)}`;
  return `${base}?api=1&destination=${destination}&travelmode=driving`;
}
