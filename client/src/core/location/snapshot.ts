// The page-wide location snapshot: the last fix and what is known about the permission. Every
// screen reads the same one; it lives for the page and is never stored.
import { COARSE_ACCURACY_M } from './accuracy';
import { isValidCoordinate } from '../rules/coordinates';

export type LocationPermission = 'prompt' | 'granted' | 'denied' | 'unavailable' | 'timeout';

export interface LocationSnapshot {
  lat: number | null;
  lng: number | null;
  /** Metres, at least 3. */
  accuracyM: number | null;
  /** Only while moving. */
  headingDeg?: number;
  speedKmh?: number;
  /** Milliseconds since the epoch; 0 before the first fix. */
  updatedAtMs: number;
  permission: LocationPermission;
  locating: boolean;
  hasCoordinates: boolean;
  /** Accuracy above 2 km: a position derived from the network, not from satellites. */
  isCoarseIpFix: boolean;
}

export interface LocationFix {
  lat: number;
  lng: number;
  accuracyM?: number | undefined;
  headingDeg?: number | undefined;
  speedKmh?: number | undefined;
}

export const initialLocationSnapshot: LocationSnapshot = {
  lat: null,
  lng: null,
  accuracyM: null,
  updatedAtMs: 0,
  permission: 'prompt',
  locating: false,
  hasCoordinates: false,
  isCoarseIpFix: false,
};

/** A fix without a usable accuracy is taken as an ordinary satellite fix of 15 m. */
const ASSUMED_ACCURACY_M = 15;
const BEST_ACCURACY_M = 3;

function finiteOrAbsent<K extends 'headingDeg' | 'speedKmh'>(
  key: K,
  value: unknown,
): Partial<Record<K, number>> {
  return typeof value === 'number' && Number.isFinite(value) ? ({ [key]: value } as Record<K, number>) : {};
}

export interface LocationStore {
  getSnapshot: () => LocationSnapshot;
  subscribe: (listener: () => void) => () => void;
  setLocationFix: (fix: LocationFix) => void;
  setLocationPermission: (permission: LocationPermission, locating?: boolean) => void;
}

export function createLocationStore(now: () => number = Date.now): LocationStore {
  let snapshot = initialLocationSnapshot;
  const listeners = new Set<() => void>();

  function replace(next: LocationSnapshot): void {
    snapshot = next;
    for (const listener of [...listeners]) listener();
  }

  return {
    getSnapshot: () => snapshot,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    setLocationFix(fix) {
      if (!isValidCoordinate(fix.lat, fix.lng)) return;
      const reported = fix.accuracyM;
      const accuracyM = Math.max(
        BEST_ACCURACY_M,
        typeof reported === 'number' && Number.isFinite(reported) && reported > 0
          ? Math.round(reported)
          : ASSUMED_ACCURACY_M,
      );
      replace({
        lat: fix.lat,
        lng: fix.lng,
        accuracyM,
        ...finiteOrAbsent('headingDeg', fix.headingDeg),
        ...finiteOrAbsent('speedKmh', fix.speedKmh),
        updatedAtMs: now(),
        permission: 'granted',
        locating: false,
        hasCoordinates: true,
        isCoarseIpFix: accuracyM > COARSE_ACCURACY_M,
      });
    },
    setLocationPermission(permission, locating = false) {
      replace({ ...snapshot, permission, locating });
    },
  };
}
