// Device location: the page's snapshot, fresh fixes, and the distance helpers of both workspaces.
export {
  locationStore,
  pageLocationFeed,
  requestLocationFix,
  setLocationFix,
  setLocationPermission,
  NATIVE_LOCATION_PLUGIN,
} from './pageLocation';
export { useLocationSnapshot } from './useLocationSnapshot';
export {
  COARSE_ACCURACY_M,
  createFixRequester,
  createLocationStore,
  DEFAULT_FIX_TIMEOUT_MS,
  FRESHNESS_WINDOW_MS,
  initialLocationSnapshot,
  isCoarseAccuracy,
  isFixFresh,
  zoomForAccuracy,
  type FixAnswer,
  type FixFailure,
  type FixSources,
  type LocationFeed,
  type LocationFix,
  type LocationPermission,
  type LocationSnapshot,
  type LocationStore,
  type NativeFix,
  type NativeLocationPlugin,
} from '../../core/location';
export {
  defaultMapCentre,
  distanceKm,
  distanceLabel,
  etaMinutes,
  isValidCoordinate,
  type LatLng,
} from '../../core/rules/coordinates';
export {
  customersWithinRadius,
  DEFAULT_RADIUS_M,
  nearestCustomer,
  orderByNearestNeighbour,
  type PositionedCustomer,
} from '../../core/rules/nearbyCustomers';
export { directionsLink } from './directions';
