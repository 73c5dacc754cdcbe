// Where a new map looks first, how the shops are framed, and where the centre pin sits.
import { isCoarseAccuracy, zoomForAccuracy } from '../../core/location';
import { defaultMapCentre, isValidCoordinate, type LatLng } from '../../core/rules/coordinates';

export const DEFAULT_ZOOM = 11.8;
export const MIN_ZOOM = 8;
export const MAX_ZOOM = 18.5;
export const SHOPS_PADDING = { top: 88, bottom: 56, left: 56, right: 56 };
export const SHOPS_MAX_ZOOM = 14.5;

export interface CameraState {
  center: LatLng;
  zoom: number;
  bearing?: number;
  pitch?: number;
}

export interface StartCameraInput {
  /** The camera of the map this view had before a reload of the map. */
  previous: CameraState | null;
  initialCenter?: (LatLng & { zoom?: number }) | null | undefined;
  user: (LatLng & { accuracyM?: number | null }) | null;
}

/** The start camera, and whether the shops should then be framed. */
export function startCamera(
  { previous, initialCenter, user }: StartCameraInput,
  centerPinMode: boolean,
): CameraState & { frameShops: boolean } {
  if (previous) return { ...previous, frameShops: false };
  if (initialCenter && isValidCoordinate(initialCenter.lat, initialCenter.lng)) {
    return {
      center: { lat: initialCenter.lat, lng: initialCenter.lng },
      zoom: initialCenter.zoom ?? 16,
      frameShops: false,
    };
  }
  if (user && isValidCoordinate(user.lat, user.lng) && !isCoarseAccuracy(user.accuracyM)) {
    return {
      center: { lat: user.lat, lng: user.lng },
      zoom: zoomForAccuracy(user.accuracyM ?? undefined, 15.5, 14.8) ?? 12,
      frameShops: !centerPinMode,
    };
  }
  return { center: defaultMapCentre, zoom: DEFAULT_ZOOM, frameShops: !centerPinMode };
}

export type ShopFrame =
  | { kind: 'bounds'; south: number; west: number; north: number; east: number }
  | { kind: 'point'; center: LatLng }
  | { kind: 'none' };

export function shopFrame(shops: readonly LatLng[]): ShopFrame {
  const placed = shops.filter((shop) => isValidCoordinate(shop.lat, shop.lng));
  const [first] = placed;
  if (!first) return { kind: 'none' };
  if (placed.length === 1) return { kind: 'point', center: { lat: first.lat, lng: first.lng } };
  const lats = placed.map((shop) => shop.lat);
  const lngs = placed.map((shop) => shop.lng);
  return {
    kind: 'bounds',
    south: Math.min(...lats),
    west: Math.min(...lngs),
    north: Math.max(...lats),
    east: Math.max(...lngs),
  };
}

const UNMEASURED_HEIGHT = 640;
const MAX_INSET_SHARE = 0.45;

/** The part of the map's height kept free under the pin (a sheet over the map). */
export function centerPinInset(insetPx: number | undefined, mapHeight: number): number {
  if (!(typeof insetPx === 'number' && insetPx > 0)) return 0;
  const height = mapHeight > 0 ? mapHeight : UNMEASURED_HEIGHT;
  return Math.round(Math.min(height * MAX_INSET_SHARE, insetPx));
}

/** The pin's tip: the middle of the map above the inset. */
export function centerPinPoint(width: number, height: number, inset: number): { x: number; y: number } {
  return { x: width / 2, y: (height - inset) / 2 };
}

/** The zoom to fly to for a fix: at least what its accuracy allows, never past the cap. */
export function zoomForFix(
  accuracyM: number | null | undefined,
  current: number,
  fine: number,
  normal: number,
  cap = Infinity,
): number {
  const wanted = zoomForAccuracy(accuracyM ?? undefined, fine, normal) ?? normal;
  return Math.min(cap, Math.max(current, wanted));
}
