// Makes the map library draw from the one local archive: its worker and the right-to-left plugin
// from our origin, the "pmtiles" protocol answered from the archive in memory, and the cache that
// keeps every map file for offline use.
import type { PMTiles } from 'pmtiles';
import { openMapCache, archiveResponse, type MapAssetEnv } from './archive';
import {
  hasValidPmtilesHeader,
  isUsableResponse,
  PMTILES_PATH,
  PREWARM_ASSETS,
  RTL_PLUGIN_PATH,
  WORKER_PATH,
} from './mapAssets';

/** A tile request as the map library makes it, and its answer. */
export type ProtocolLoad = (
  params: { url: string; type?: string },
  abort: AbortController,
) => Promise<{ data: unknown }>;

/** The parts of the map library the runtime sets up. */
export interface MapLibraryPort {
  setWorkerUrl: (url: string) => void;
  getRTLTextPluginStatus: () => string | undefined;
  setRTLTextPlugin: (url: string, lazy: boolean) => Promise<void>;
  addProtocol: (name: string, load: ProtocolLoad) => void;
}

export interface ArchiveProtocol {
  tile: ProtocolLoad;
  add: (archive: PMTiles) => void;
}

export interface RuntimeDeps {
  library: MapLibraryPort;
  createProtocol: () => ArchiveProtocol;
  /** The archive as the reader sees it. */
  openArchive: () => Promise<PMTiles>;
  origin: () => string;
  assets: MapAssetEnv;
}

export interface OfflineMapRuntime {
  ensureReady: () => Promise<void>;
  prewarm: () => Promise<boolean>;
  isArchiveLoaded: () => boolean;
}

export const PROTOCOL_UNAVAILABLE = 'PMTiles protocol unavailable';

export function createOfflineMapRuntime(deps: RuntimeDeps): OfflineMapRuntime {
  let started = false;
  let protocol: ArchiveProtocol | null = null;
  let loading: Promise<void> | null = null;
  let loaded = false;

  function loadArchive(): Promise<void> {
    if (loaded) return Promise.resolve();
    if (loading) return loading;
    const attempt = deps.openArchive().then((archive) => {
      if (!protocol) throw new Error(PROTOCOL_UNAVAILABLE);
      protocol.add(archive);
      loaded = true;
    });
    loading = attempt;
    // A failed load is tried again by the next map view.
    attempt.catch(() => {
      if (loading === attempt) loading = null;
    });
    return attempt;
  }

  function start(): void {
    if (started) return;
    started = true;
    const origin = deps.origin();
    try {
      deps.library.setWorkerUrl(`${origin}${WORKER_PATH}`);
    } catch {
      // The library's own default is tried then.
    }
    try {
      const status = deps.library.getRTLTextPluginStatus();
      if (!status || status === 'unavailable') {
        deps.library.setRTLTextPlugin(`${origin}${RTL_PLUGIN_PATH}`, false).catch(() => undefined);
      }
    } catch {
      // Labels still draw with the library's built-in shaping.
    }
    try {
      protocol = deps.createProtocol();
    } catch {
      protocol = null;
    }
    deps.library.addProtocol('pmtiles', async (params, abort) => {
      if (!loaded) await loadArchive();
      if (!protocol) throw new Error(PROTOCOL_UNAVAILABLE);
      return protocol.tile(params, abort);
    });
  }

  async function ensureReady(): Promise<void> {
    start();
    await loadArchive();
  }

  async function ensureAsset(cache: Pick<Cache, 'match' | 'put' | 'delete'>, path: string): Promise<boolean> {
    const stored = await cache.match(path);
    if (stored) {
      if (isUsableResponse(stored)) return true;
      await cache.delete(path);
    }
    const response = await deps.assets.fetch(path);
    if (!isUsableResponse(response)) return false;
    if (path === PMTILES_PATH) {
      const bytes = await response.arrayBuffer();
      if (!hasValidPmtilesHeader(bytes)) return false;
      await cache.put(path, archiveResponse(bytes));
      return true;
    }
    await cache.put(path, response);
    return true;
  }

  async function prewarm(): Promise<boolean> {
    try {
      await ensureReady();
      if (!deps.assets.caches()) return loaded;
      const cache = await openMapCache(deps.assets);
      if (!cache) return false;
      const archive = await ensureAsset(cache, PMTILES_PATH);
      const others = await Promise.all(
        PREWARM_ASSETS.filter((path) => path !== PMTILES_PATH).map((path) => ensureAsset(cache, path)),
      );
      return archive && others.every(Boolean);
    } catch {
      return false;
    }
  }

  return { ensureReady, prewarm, isArchiveLoaded: () => loaded };
}
