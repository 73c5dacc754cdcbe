// The one location snapshot of the page and its fix request, wired to the browser and, inside
// the Android wrapper, to its location plugin.
import { nativePlugin } from '../nativeWrapper';
import {
  createFixRequester,
  createLocationStore,
  type LocationFeed,
  type NativeLocationPlugin,
} from '../../core/location';

/** Name under which the Android wrapper registers its location plugin. */
export const NATIVE_LOCATION_PLUGIN = 'BackgroundLocation';

export const locationStore = createLocationStore();

export const setLocationFix = locationStore.setLocationFix;
export const setLocationPermission = locationStore.setLocationPermission;

export const requestLocationFix = createFixRequester({
  store: locationStore,
  geolocation: () => (typeof navigator !== 'undefined' ? navigator.geolocation : undefined),
  nativeLocation: () => nativePlugin<NativeLocationPlugin>(NATIVE_LOCATION_PLUGIN),
  now: () => Date.now(),
});

/** The page's position as the map takes it in. */
export const pageLocationFeed: LocationFeed = { store: locationStore, requestFix: requestLocationFix };
