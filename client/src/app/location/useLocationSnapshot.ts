import { useSyncExternalStore } from 'react';
import { locationStore } from './pageLocation';
import type { LocationSnapshot } from '../../core/location/snapshot';

/** The page's location snapshot; the caller re-renders on every change. */
export function useLocationSnapshot(): LocationSnapshot {
  return useSyncExternalStore(locationStore.subscribe, locationStore.getSnapshot);
}
