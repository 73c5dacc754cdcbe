// The map view alone on a page, for the browser suite and the benchmark. A test sets its props
// through window.zvMapHarness, the callbacks are logged there, and the map object is reachable.
// With ?archive=http the archive is read by the PMTiles reader's own HTTP range requests instead
// of from memory (the benchmark's baseline).
import { createRoot } from 'react-dom/client';
import { flushSync } from 'react-dom';
import { FetchSource, PMTiles } from 'pmtiles';
import type { Map as MapLibreMap } from 'maplibre-gl';
import '../../../ui/ui.css';
import {
  createLocationStore,
  type FixAnswer,
  type FixFailure,
  type LocationFix,
} from '../../../core/location';
import { MapView, type MapViewProps } from '../../view/MapView';
import {
  getOfflineReadiness,
  pageRuntimeDeps,
  prewarmOfflineMapCache,
  ensureOfflineMapRuntimeReady,
} from '../../runtime/offlinePmtiles';
import { createOfflineMapRuntime } from '../../runtime/offlineRuntime';
import { PMTILES_PATH, SUWAYDA_ARCHIVE_KEY } from '../../runtime/mapAssets';
import { MapLocationPicker, type MapLocationPickerProps } from '../../picker/MapLocationPicker';

type Callbacks =
  | 'onSelectShop'
  | 'onSelectDriver'
  | 'onMapClickLocation'
  | 'onCenterPinChange'
  | 'onDragShopEnd'
  | 'onToggleStyleMode';
export type HarnessViewProps = Omit<MapViewProps, Callbacks | 'location' | 'ensureRuntime' | 'onMapCreated'>;
export type HarnessPickerProps = Omit<
  MapLocationPickerProps,
  'onClose' | 'onConfirmPickOnly' | 'onSubmitShopForm' | 'location' | 'loadPlaces' | 'theme' | 'styleMode'
> & { theme?: string; styleMode?: 'basic' | 'detailed' };

export interface HarnessEvent {
  name: string;
  args: unknown[];
}

const locationStore = createLocationStore();
let nextAnswer: FixFailure | null = null;
const location = {
  store: locationStore,
  requestFix: (): Promise<FixAnswer> => {
    if (nextAnswer) return Promise.resolve({ ok: false, reason: nextAnswer });
    const snapshot = locationStore.getSnapshot();
    return Promise.resolve(
      snapshot.hasCoordinates ? { ok: true, snapshot } : { ok: false, reason: 'timeout' },
    );
  },
};

const httpArchive = new URLSearchParams(window.location.search).get('archive') === 'http';
const httpRuntime = createOfflineMapRuntime(
  pageRuntimeDeps(() => {
    const reader = new FetchSource(`${window.location.origin}${PMTILES_PATH}`);
    return Promise.resolve(
      new PMTiles({
        getKey: () => SUWAYDA_ARCHIVE_KEY,
        getBytes: (offset, length, signal, etag) => reader.getBytes(offset, length, signal, etag),
      }),
    );
  }),
);
const ensureRuntime = httpArchive ? httpRuntime.ensureReady : ensureOfflineMapRuntimeReady;

const events: HarnessEvent[] = [];
const log =
  (name: string) =>
  (...args: unknown[]) =>
    void events.push({ name, args });
let currentMap: MapLibreMap | null = null;
const mount = document.getElementById('root');
if (!mount) throw new Error('no #root');
const root = createRoot(mount);

function nextIdle(): Promise<void> {
  const map = currentMap;
  if (!map) return Promise.reject(new Error('no map'));
  return new Promise((resolve) => {
    map.once('idle', () => resolve());
    map.triggerRepaint();
  });
}

/** Resolves once a map exists, its style is in and every visible tile is drawn. */
async function whenDrawn(limitMs = 20_000): Promise<void> {
  const start = performance.now();
  while (!currentMap || !currentMap.isStyleLoaded() || !currentMap.getSource('zv-shops')) {
    if (performance.now() - start > limitMs) throw new Error('the map did not load');
    await new Promise((resolve) => setTimeout(resolve, 16));
  }
  while (!(currentMap.loaded() && currentMap.areTilesLoaded())) await nextIdle();
}

const harness = {
  events,
  map: () => currentMap,
  setFix: (fix: LocationFix) => locationStore.setLocationFix(fix),
  failFixes: (reason: FixFailure | null) => void (nextAnswer = reason),
  render(props: HarnessViewProps) {
    flushSync(() =>
      root.render(
        <MapView
          {...props}
          location={location}
          ensureRuntime={ensureRuntime}
          onMapCreated={(map) => void (currentMap = map)}
          onSelectShop={log('selectShop')}
          onSelectDriver={log('selectDriver')}
          onMapClickLocation={log('mapClick')}
          onCenterPinChange={log('pin')}
          onDragShopEnd={log('dragEnd')}
          onToggleStyleMode={log('toggleMode')}
        />,
      ),
    );
  },
  renderPicker(props: HarnessPickerProps) {
    flushSync(() =>
      root.render(
        <MapLocationPicker
          theme="light"
          styleMode="basic"
          {...props}
          location={location}
          ensureRuntime={ensureRuntime}
          onMapCreated={(map) => void (currentMap = map)}
          onClose={log('close')}
          onConfirmPickOnly={log('confirm')}
          onSubmitShopForm={(form) => {
            log('submit')(form);
            return Promise.resolve();
          }}
        />,
      ),
    );
  },
  unmount: () => root.render(null),
  whenDrawn,
  nextIdle,
  runtime: {
    ensure: ensureRuntime,
    prewarm: prewarmOfflineMapCache,
    readiness: () => getOfflineReadiness({ isNativeApk: () => false, isWindowsDesktop: () => false }),
  },
};

declare global {
  interface Window {
    zvMapHarness: typeof harness;
  }
}
window.zvMapHarness = harness;
