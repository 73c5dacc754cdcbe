// Coordinates pasted from a shared map link or typed as "lat, lng". Three decimals at least, so
// that a rounded village position (32.7, 36.5) is not taken for a shop's door.
import { isValidCoordinate, type LatLng } from '../../core/rules/coordinates';
import { toLatinDigits } from '../../core/rules/typedText';

const LAT = '-?\\d{1,2}\\.\\d{3,}';
const LNG = '-?\\d{1,3}\\.\\d{3,}';
const LINK_MARKERS = new RegExp(`!3d(${LAT})!4d(${LNG})`);
const PAIR = new RegExp(`(?<![\\d.-])(${LAT})\\s*[,\u060C\\s]\\s*(${LNG})(?![\\d.])`);

export function parsePastedCoordinates(text: unknown): LatLng | null {
  if (typeof text !== 'string') return null;
  const cleaned = toLatinDigits(text).trim();
  const match = LINK_MARKERS.exec(cleaned) ?? PAIR.exec(cleaned);
  if (!match?.[1] || !match[2]) return null;
  const lat = Number(match[1]);
  const lng = Number(match[2]);
  return isValidCoordinate(lat, lng) ? { lat, lng } : null;
}
