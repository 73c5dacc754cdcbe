// Device location: the page's snapshot, fresh fixes, and the distance helpers of both workspaces.
export {
  locationStore,
  requestLocationFix,
  setLocationFix,
  setLocationPermission,
  NATIVE_LOCATION_PLUGIN,
} from './pageLocation';
export { useLocationSnapshot } from './useLocationSnapshot';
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
export {
  COARSE_ACCURACY_M,
  FRESHNESS_WINDOW_MS,
  isCoarseAccuracy,
  isFixFresh,
  zoomForAccuracy,
} from './accuracy';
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
