// The device's position as every layer sees it: the page-wide snapshot, fixes on demand and how
// far a fix can be trusted. The page's own instance lives in the app layer; the map takes it in.
export {
  COARSE_ACCURACY_M,
  FRESHNESS_WINDOW_MS,
  isCoarseAccuracy,
  isFixFresh,
  zoomForAccuracy,
} from './accuracy';
export {
  createLocationStore,
  initialLocationSnapshot,
  type LocationFix,
  type LocationPermission,
  type LocationSnapshot,
  type LocationStore,
} from './snapshot';
export {
  createFixRequester,
  DEFAULT_FIX_TIMEOUT_MS,
  type FixAnswer,
  type FixFailure,
  type FixSources,
  type NativeFix,
  type NativeLocationPlugin,
} from './requestLocationFix';

import type { FixAnswer } from './requestLocationFix';
import type { LocationStore } from './snapshot';

/** What a map needs of the device position: the live snapshot and one fresh fix on request. */
export interface LocationFeed {
  store: Pick<LocationStore, 'getSnapshot' | 'subscribe'>;
  requestFix: (timeoutMs?: number) => Promise<FixAnswer>;
}
