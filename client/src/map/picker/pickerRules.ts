// The location picker's rules: where it starts, how the pin's place is named, which notice shows,
// and what the search offers. Kept apart from the dialog so each rule is tested on its own.
import { isCoarseAccuracy, zoomForAccuracy, type LocationSnapshot } from '../../core/location';
import { customersWithinRadius } from '../../core/rules/nearbyCustomers';
import { defaultMapCentre, isValidCoordinate, type LatLng } from '../../core/rules/coordinates';
import { parsePastedCoordinates } from '../coordinates/parsePastedCoordinates';
import { nearestPlace, normalizeSearchText, searchPlaces, type Place } from '../search';
import { pickerText } from './pickerTexts';

export type PickerMode = 'pick_only' | 'manager_create' | 'driver_request';

export interface PickerShop {
  id: string;
  name: string;
  area?: string;
  lat: number;
  lng: number;
  isActive?: boolean;
}

export interface InitialLocation {
  lat?: number;
  lng?: number;
  name?: string;
  area?: string;
}

export const round6 = (value: number) => Math.round(value * 1e6) / 1e6;

const DEFAULT_CENTRE_TOLERANCE = 0.0001;
export function isDefaultCentre(point: LatLng): boolean {
  return (
    Math.abs(point.lat - defaultMapCentre.lat) < DEFAULT_CENTRE_TOLERANCE &&
    Math.abs(point.lng - defaultMapCentre.lng) < DEFAULT_CENTRE_TOLERANCE
  );
}

/** A live position good enough to place a shop by. */
export function usableLivePosition(live: LocationSnapshot): (LatLng & { accuracyM: number | null }) | null {
  if (!live.hasCoordinates || live.lat === null || live.lng === null) return null;
  if (!isValidCoordinate(live.lat, live.lng) || live.isCoarseIpFix || isCoarseAccuracy(live.accuracyM))
    return null;
  return { lat: live.lat, lng: live.lng, accuracyM: live.accuracyM };
}

export interface PickerStart {
  center: LatLng;
  zoom: number;
  gpsAccuracyM: number | null;
  /** Nothing better known: ask the device for one fix right away. */
  askForFix: boolean;
}

export const START_ZOOM = 16.5;
export const REGION_ZOOM = 12.2;

export function pickerStart(
  mode: PickerMode,
  initial: InitialLocation | undefined,
  live: LocationSnapshot,
): PickerStart {
  const usable = usableLivePosition(live);
  const { lat, lng } = initial ?? {};
  if (initial && typeof lat === 'number' && typeof lng === 'number' && isValidCoordinate(lat, lng)) {
    const named = Boolean(initial.name?.trim()) || Boolean(initial.area?.trim());
    const point = { lat, lng };
    if (mode === 'pick_only' || named || (!usable && !isDefaultCentre(point))) {
      return { center: point, zoom: START_ZOOM, gpsAccuracyM: null, askForFix: false };
    }
  }
  if (usable) {
    return {
      center: { lat: usable.lat, lng: usable.lng },
      zoom: zoomForAccuracy(usable.accuracyM ?? undefined, 16.5, 15.5) ?? 14,
      gpsAccuracyM: usable.accuracyM,
      askForFix: false,
    };
  }
  return { center: defaultMapCentre, zoom: REGION_ZOOM, gpsAccuracyM: null, askForFix: true };
}

/** The zoom a fix is shown at in the picker. */
export const fixZoom = (accuracyM: number | null) =>
  zoomForAccuracy(accuracyM ?? undefined, 17, 15.5) ?? 15.5;

export type PlaceLabel =
  | { kind: 'inside'; name: string }
  | { kind: 'near'; name: string; figures: string; unit: string }
  | { kind: 'area'; name: string };

const INSIDE_M = 450;
const METRES_UNTIL = 1000;

export function placeLabel(places: readonly Place[], pin: LatLng | null, initialArea?: string): PlaceLabel {
  const nearest = pin ? nearestPlace(places, pin.lat, pin.lng) : null;
  if (!nearest) return { kind: 'area', name: initialArea?.trim() || pickerText.fallbackArea };
  const name = nearest.place.nameAr;
  if (nearest.distanceM <= INSIDE_M) return { kind: 'inside', name };
  if (nearest.distanceM < METRES_UNTIL) {
    return { kind: 'near', name, figures: String(Math.round(nearest.distanceM)), unit: pickerText.metres };
  }
  return { kind: 'near', name, figures: (nearest.distanceM / 1000).toFixed(1), unit: pickerText.kilometres };
}

export function placeLabelText(label: PlaceLabel): string {
  if (label.kind === 'inside') return `${pickerText.inside}${label.name}`;
  if (label.kind === 'near') return `${pickerText.near}${label.name} (${label.figures} ${label.unit})`;
  return label.name;
}

export const WEAK_FIX_ABOVE_M = 35;

export type PickerNotice =
  { kind: 'gps'; text: string } | { kind: 'weak'; text: string } | { kind: 'duplicate'; text: string };

export function pickerNotice(input: {
  gpsError: string | null;
  attachedAccuracyM: number | null;
  adjusted: boolean;
  pin: LatLng | null;
  shops: readonly PickerShop[];
  excludeId?: string | undefined;
}): PickerNotice | null {
  if (input.gpsError) return { kind: 'gps', text: input.gpsError };
  if (input.attachedAccuracyM !== null && input.attachedAccuracyM > WEAK_FIX_ABOVE_M && !input.adjusted) {
    return { kind: 'weak', text: pickerText.weakFix };
  }
  if (!input.pin) return null;
  const [nearest] = customersWithinRadius(input.pin.lat, input.pin.lng, input.shops, input.excludeId ?? null);
  return nearest ? { kind: 'duplicate', text: pickerText.duplicate(nearest.name, nearest.distanceM) } : null;
}

export function accuracyChip(attachedAccuracyM: number | null, live: LocationSnapshot): string | null {
  const metres = attachedAccuracyM ?? usableLivePosition(live)?.accuracyM ?? null;
  if (metres === null || isCoarseAccuracy(metres)) return null;
  return metres <= WEAK_FIX_ABOVE_M ? pickerText.fine : pickerText.rough;
}

const VILLAGES_SHOWN = 6;
const SHOPS_SHOWN = 4;

export interface Suggestions {
  coordinates: LatLng | null;
  villages: Place[];
  shops: PickerShop[];
}

export function pickerSuggestions(
  text: string,
  places: readonly Place[],
  shops: readonly PickerShop[],
): Suggestions {
  const query = normalizeSearchText(text);
  const matches = (value: string | undefined) => normalizeSearchText(value ?? '').includes(query);
  return {
    coordinates: parsePastedCoordinates(text),
    villages: searchPlaces(places, text, VILLAGES_SHOWN),
    shops: shops
      .filter((shop) => shop.isActive !== false && isValidCoordinate(shop.lat, shop.lng))
      .filter((shop) => matches(shop.name) || matches(shop.area))
      .slice(0, SHOPS_SHOWN),
  };
}

export const coordinatesText = (point: LatLng) => `${point.lat.toFixed(5)}, ${point.lng.toFixed(5)}`;

export function pickerTitle(
  mode: PickerMode,
  title: string | undefined,
  initialName: string | undefined,
): string {
  if (title) return title;
  if (mode !== 'pick_only') return pickerText.newShopTitle;
  const name = initialName?.trim();
  return name ? pickerText.editTitle(name) : pickerText.pickTitle;
}
