// The map view as a chunk of its own: MapLibre is large, so it loads with the first map shown.
import { lazy, Suspense } from 'react';
import { mapText } from './view/mapTexts';
import type { MapViewProps } from './view/MapView';

const MapView = lazy(() => import('./view/MapView').then((module) => ({ default: module.MapView })));

export function LazyMapView(props: MapViewProps) {
  return (
    <Suspense
      fallback={
        <div className="flex h-full min-h-48 w-full items-center justify-center bg-bg-subtle" role="status">
          <p className="rounded-2xl bg-bg-surface px-4 py-3 text-sm font-bold text-ink-secondary shadow">
            {mapText.preparing}
          </p>
        </div>
      }
    >
      <MapView {...props} />
    </Suspense>
  );
}

export type { MapViewProps, MapUserLocation, MapFocusTarget } from './view/MapView';
export type { MapDriver, MapShop, RoutePoint } from './view/overlays';
