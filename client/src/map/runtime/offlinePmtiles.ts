// The page's one offline map runtime: MapLibre and the PMTiles reader over the browser's fetch and
// Cache Storage. Every map view awaits ensureOfflineMapRuntimeReady before it creates its map.
import {
  addProtocol,
  getRTLTextPluginStatus,
  setRTLTextPlugin,
  setWorkerUrl,
  type AddProtocolAction,
} from 'maplibre-gl';
import { PMTiles, Protocol } from 'pmtiles';
import { memorySource, readArchiveBytes, type MapAssetEnv } from './archive';
import { SUWAYDA_ARCHIVE_KEY } from './mapAssets';
import { createOfflineMapRuntime, type ArchiveProtocol, type RuntimeDeps } from './offlineRuntime';
import {
  getOfflineReadiness as readReadiness,
  prepareOfflineMode as prepare,
  type OfflineReadiness,
} from './readiness';

export { hasValidPmtilesHeader, SUWAYDA_PMTILES_URL } from './mapAssets';
export type { OfflineReadiness } from './readiness';

export const browserMapAssets: MapAssetEnv = {
  caches: () => (typeof caches === 'undefined' ? undefined : caches),
  fetch: (path, init) => fetch(path, init),
};

/** The runtime's setup with the archive coming from elsewhere (the benchmark's HTTP baseline). */
export function pageRuntimeDeps(openArchive: RuntimeDeps['openArchive']): RuntimeDeps {
  return {
    library: {
      setWorkerUrl,
      getRTLTextPluginStatus,
      setRTLTextPlugin,
      // The reader answers tiles as bytes, an empty array or null: all of them the library's data.
      addProtocol: (name, load) => addProtocol(name, load as AddProtocolAction),
    },
    createProtocol: () => new Protocol() as ArchiveProtocol,
    openArchive,
    origin: () => window.location.origin,
    assets: browserMapAssets,
  };
}

const runtime = createOfflineMapRuntime(
  pageRuntimeDeps(
    async () => new PMTiles(memorySource(await readArchiveBytes(browserMapAssets), SUWAYDA_ARCHIVE_KEY)),
  ),
);

export const ensureOfflineMapRuntimeReady = runtime.ensureReady;
export const prewarmOfflineMapCache = runtime.prewarm;

/** How the page is hosted, as the shell knows it. */
export interface HostingChecks {
  isNativeApk: () => boolean;
  isWindowsDesktop: () => boolean;
}

function readinessEnv(hosting: HostingChecks) {
  return {
    assets: browserMapAssets,
    ...hosting,
    serviceWorker: () => (typeof navigator === 'undefined' ? undefined : navigator.serviceWorker),
    storage: () => (typeof navigator === 'undefined' ? undefined : navigator.storage),
  };
}

export function getOfflineReadiness(hosting: HostingChecks): Promise<OfflineReadiness> {
  return readReadiness(readinessEnv(hosting));
}

export function prepareOfflineMode(
  hosting: HostingChecks,
  progress?: (text: string) => void,
): Promise<OfflineReadiness> {
  return prepare(readinessEnv(hosting), progress);
}
