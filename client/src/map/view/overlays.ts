// The overlay data drawn over the base map: shops, drivers, route lines, the user's accuracy
// circle and the line from a shop's old place to the pin. Positions failing the coordinate test
// are left out; GeoJSON takes [longitude, latitude].
import type { Feature, FeatureCollection, LineString, Point, Polygon } from 'geojson';
import { isValidCoordinate, type LatLng } from '../../core/rules/coordinates';
import { mapText } from './mapTexts';

export type ShopStatus = 'active' | 'done' | 'no_sale' | 'unassigned' | (string & {});

export interface MapShop {
  id: string;
  name: string;
  lat: number;
  lng: number;
  status?: ShopStatus;
  color?: string;
  orderNumber?: number | string;
}

export interface MapDriver {
  id: string;
  name: string;
  lat: number;
  lng: number;
  isOnline: boolean;
  offlineLabel?: string;
}

/** A route point as [latitude, longitude]. */
export type RoutePoint = readonly [number, number];

/** Above this many shops the points gather into clusters. */
export const CLUSTER_ABOVE = 35;
export const shouldCluster = (shopCount: number) => shopCount > CLUSTER_ABOVE;

export const STATUS_COLOURS: Readonly<Record<string, string>> = {
  active: '#F5B800',
  done: '#0D7C66',
  no_sale: '#D97706',
  unassigned: '#64748B',
};
const OTHER_STATUS_COLOUR = '#0F172A';
export const DRIVER_ONLINE = '#0D7C66';
export const DRIVER_OFFLINE = '#64748B';

const SHORT_NAME_LIMIT = 22;
const SHORT_NAME_KEEP = 21;

/** Names longer than 22 characters keep 21 and an ellipsis, so labels stay on one short line. */
export function shortShopName(name: string): string {
  const characters = Array.from(name);
  return characters.length > SHORT_NAME_LIMIT ? `${characters.slice(0, SHORT_NAME_KEEP).join('')}…` : name;
}

type Collection<G extends Point | LineString | Polygon> = FeatureCollection<G, Record<string, unknown>>;
const collection = <G extends Point | LineString | Polygon>(
  features: Feature<G, Record<string, unknown>>[],
): Collection<G> => ({
  type: 'FeatureCollection',
  features,
});
const hasPosition = (point: { lat: number; lng: number }) => isValidCoordinate(point.lat, point.lng);

export function shopFeatures(shops: readonly MapShop[], selectedShopId?: string | null): Collection<Point> {
  return collection(
    shops.filter(hasPosition).map((shop) => ({
      type: 'Feature',
      geometry: { type: 'Point', coordinates: [shop.lng, shop.lat] },
      properties: {
        id: shop.id,
        name: shortShopName(shop.name),
        status: shop.status ?? '',
        orderText:
          shop.orderNumber === undefined || shop.orderNumber === null ? '' : String(shop.orderNumber),
        color: shop.color || STATUS_COLOURS[shop.status ?? ''] || OTHER_STATUS_COLOUR,
        selected: shop.id === selectedShopId ? 1 : 0,
      },
    })),
  );
}

export function driverLabel(driver: MapDriver): string {
  return driver.isOnline ? driver.name : `${driver.name} (${driver.offlineLabel || mapText.offlineDriver})`;
}

export function driverFeatures(drivers: readonly MapDriver[]): Collection<Point> {
  return collection(
    drivers.filter(hasPosition).map((driver) => ({
      type: 'Feature',
      geometry: { type: 'Point', coordinates: [driver.lng, driver.lat] },
      properties: {
        id: driver.id,
        name: driver.name,
        label: driverLabel(driver),
        color: driver.isOnline ? DRIVER_ONLINE : DRIVER_OFFLINE,
      },
    })),
  );
}

/** A line through the valid points; fewer than two make an empty collection. */
export function lineFeatures(points: readonly RoutePoint[] | undefined): Collection<LineString> {
  const valid = (points ?? []).filter(([lat, lng]) => isValidCoordinate(lat, lng));
  if (valid.length < 2) return collection([]);
  return collection([
    {
      type: 'Feature',
      geometry: { type: 'LineString', coordinates: valid.map(([lat, lng]) => [lng, lat]) },
      properties: {},
    },
  ]);
}

export const ACCURACY_DEFAULT_M = 20;
export const ACCURACY_MIN_M = 8;
export const ACCURACY_MAX_M = 2500;
const METRES_PER_DEGREE = 111_320;
const CIRCLE_STEPS = 40;

export function accuracyRadiusM(accuracyM: number | null | undefined): number {
  const metres = typeof accuracyM === 'number' && Number.isFinite(accuracyM) ? accuracyM : ACCURACY_DEFAULT_M;
  return Math.min(ACCURACY_MAX_M, Math.max(ACCURACY_MIN_M, metres));
}

/** The accuracy circle as 41 points, the last closing the ring on the first. */
export function accuracyCircle(
  position: (LatLng & { accuracyM?: number | null }) | null,
): Collection<Polygon> {
  if (!position || !hasPosition(position)) return collection([]);
  const radius = accuracyRadiusM(position.accuracyM);
  const dLat = radius / METRES_PER_DEGREE;
  const dLng = radius / (METRES_PER_DEGREE * Math.max(0.2, Math.cos((position.lat * Math.PI) / 180)));
  const ring: [number, number][] = [];
  for (let step = 0; step <= CIRCLE_STEPS; step += 1) {
    const angle = (step / CIRCLE_STEPS) * 2 * Math.PI;
    ring.push([position.lng + dLng * Math.cos(angle), position.lat + dLat * Math.sin(angle)]);
  }
  return collection([
    { type: 'Feature', geometry: { type: 'Polygon', coordinates: [ring] }, properties: { radius } },
  ]);
}

/** The line from a moved shop's old place to where the pin is now. */
export function ghostLine(origin: LatLng | null | undefined, pin: LatLng | null): Collection<LineString> {
  if (!origin || !pin) return collection([]);
  return lineFeatures([
    [origin.lat, origin.lng],
    [pin.lat, pin.lng],
  ]);
}
