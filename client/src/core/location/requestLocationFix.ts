// One fresh fix on demand: from the native wrapper's location plugin when the page runs inside
// it, else from the browser. Only one request runs at a time and every caller shares its answer.
import { isCoarseAccuracy, isFixFresh } from './accuracy';
import { isValidCoordinate } from '../rules/coordinates';
import type { LocationFix, LocationSnapshot, LocationStore } from './snapshot';

export type FixFailure = 'denied' | 'unavailable' | 'timeout';
export type FixAnswer = { ok: true; snapshot: LocationSnapshot } | { ok: false; reason: FixFailure };

/** The calls of the wrapper's location plugin this client uses; each is optional. */
export interface NativeLocationPlugin {
  ensurePermission: () => Promise<{ granted?: unknown }>;
  getCurrentFix: (options: { timeoutMs: number }) => Promise<NativeFix>;
}

export interface NativeFix {
  lat?: unknown;
  lng?: unknown;
  accuracy_m?: unknown;
  speed_kmh?: unknown;
  heading_deg?: unknown;
  reason?: unknown;
}

export interface FixSources {
  store: LocationStore;
  geolocation: () => Pick<Geolocation, 'getCurrentPosition'> | undefined;
  nativeLocation: () => Partial<NativeLocationPlugin> | undefined;
  now: () => number;
}

export const DEFAULT_FIX_TIMEOUT_MS = 9000;
const NATIVE_REUSE_MS = 12_000;
const NATIVE_FALLBACK_MS = 15_000;
const REUSABLE_ACCURACY_M = 150;
const BROWSER_CACHED_AGE_MS = 8000;
/** Below this speed the reported heading is noise. */
const MIN_HEADING_SPEED_KMH = 2.5;

function finite(value: unknown): number | undefined {
  return typeof value === 'number' && Number.isFinite(value) ? value : undefined;
}

function movingFix(
  lat: number,
  lng: number,
  accuracyM: number | undefined,
  speedKmh: number | undefined,
  heading: number | undefined,
): LocationFix {
  const showsHeading = speedKmh === undefined || speedKmh >= MIN_HEADING_SPEED_KMH;
  return { lat, lng, accuracyM, speedKmh, headingDeg: showsHeading ? heading : undefined };
}

type NativeFixSource = Partial<NativeLocationPlugin> & Pick<NativeLocationPlugin, 'getCurrentFix'>;

function offersFixes(plugin: Partial<NativeLocationPlugin>): plugin is NativeFixSource {
  return typeof plugin.getCurrentFix === 'function';
}

function browserFailure(code: unknown): FixFailure {
  if (code === 1) return 'denied';
  if (code === 2) return 'unavailable';
  return 'timeout';
}

export function createFixRequester(sources: FixSources): (timeoutMs?: number) => Promise<FixAnswer> {
  const { store } = sources;
  let running: Promise<FixAnswer> | undefined;

  const isUsable = (maxAgeMs: number) => {
    const snapshot = store.getSnapshot();
    return isFixFresh(snapshot, maxAgeMs, sources.now()) && !isCoarseAccuracy(snapshot.accuracyM);
  };

  function fail(reason: FixFailure): FixAnswer {
    store.setLocationPermission(reason);
    return { ok: false, reason };
  }

  function stored(fix: LocationFix): FixAnswer {
    store.setLocationFix(fix);
    return { ok: true, snapshot: store.getSnapshot() };
  }

  async function fromNative(plugin: NativeFixSource, timeoutMs: number): Promise<FixAnswer> {
    try {
      if (typeof plugin.ensurePermission === 'function') {
        const permission = await plugin.ensurePermission();
        if (permission.granted === false) return fail('denied');
      }
    } catch {
      // A plugin that cannot tell still gets asked for the fix.
    }
    let fix: NativeFix | undefined;
    try {
      fix = await plugin.getCurrentFix({ timeoutMs });
    } catch {
      fix = undefined;
    }
    if (fix && isValidCoordinate(fix.lat, fix.lng)) {
      const speed = finite(fix.speed_kmh);
      return stored(
        movingFix(
          fix.lat as number,
          fix.lng as number,
          finite(fix.accuracy_m),
          speed === undefined ? undefined : Math.max(0, speed),
          finite(fix.heading_deg),
        ),
      );
    }
    if (fix?.reason === 'denied' || fix?.reason === 'unavailable') return fail(fix.reason);
    if (isUsable(NATIVE_FALLBACK_MS)) {
      store.setLocationPermission('granted');
      return { ok: true, snapshot: store.getSnapshot() };
    }
    return fail('timeout');
  }

  function fromBrowser(timeoutMs: number): Promise<FixAnswer> {
    const geolocation = sources.geolocation();
    if (!geolocation) return Promise.resolve(fail('unavailable'));
    return new Promise((resolve) => {
      try {
        geolocation.getCurrentPosition(
          ({ coords }) => {
            if (!isValidCoordinate(coords.latitude, coords.longitude)) {
              resolve(fail('unavailable'));
              return;
            }
            const speed = finite(coords.speed);
            resolve(
              stored(
                movingFix(
                  coords.latitude,
                  coords.longitude,
                  finite(coords.accuracy),
                  speed === undefined ? undefined : Math.max(0, speed * 3.6),
                  finite(coords.heading),
                ),
              ),
            );
          },
          (error) => resolve(fail(browserFailure(error.code))),
          { enableHighAccuracy: true, timeout: timeoutMs, maximumAge: BROWSER_CACHED_AGE_MS },
        );
      } catch {
        resolve(fail('unavailable'));
      }
    });
  }

  return (timeoutMs = DEFAULT_FIX_TIMEOUT_MS) => {
    if (running) return running;
    const plugin = sources.nativeLocation();
    const native = plugin && offersFixes(plugin) ? plugin : undefined;
    if (native) {
      const snapshot = store.getSnapshot();
      if (
        isUsable(NATIVE_REUSE_MS) &&
        snapshot.accuracyM !== null &&
        snapshot.accuracyM <= REUSABLE_ACCURACY_M
      ) {
        return Promise.resolve({ ok: true, snapshot });
      }
    }
    store.setLocationPermission(store.getSnapshot().permission, true);
    const request = native ? fromNative(native, timeoutMs) : fromBrowser(timeoutMs);
    running = request.finally(() => {
      running = undefined;
    });
    return running;
  };
}
