// The archive's bytes: the cached copy when it is a real archive, else fetched once and kept; a
// stored HTML page or a damaged copy is thrown away rather than handed to the map.
import type { Source } from 'pmtiles';
import {
  hasValidPmtilesHeader,
  isHtmlResponse,
  isUsableResponse,
  OFFLINE_MAP_CACHE,
  PMTILES_CONTENT_TYPE,
  PMTILES_PATH,
} from './mapAssets';

/** The browser facilities the map files go through; tests give their own. */
export interface MapAssetEnv {
  caches: () => Pick<CacheStorage, 'open'> | undefined;
  fetch: (path: string, init?: RequestInit) => Promise<Response>;
}

export type MapCache = Pick<Cache, 'match' | 'put' | 'delete'>;

/** The map's cache, or undefined without Cache Storage or when it cannot be opened. */
export async function openMapCache(env: MapAssetEnv): Promise<MapCache | undefined> {
  try {
    return await env.caches()?.open(OFFLINE_MAP_CACHE);
  } catch {
    return undefined;
  }
}

export function archiveResponse(bytes: ArrayBuffer, contentType = PMTILES_CONTENT_TYPE): Response {
  return new Response(bytes, { status: 200, headers: { 'content-type': contentType } });
}

async function cachedArchive(cache: MapCache): Promise<ArrayBuffer | null> {
  try {
    const stored = await cache.match(PMTILES_PATH);
    if (!stored) return null;
    if (isUsableResponse(stored)) {
      const bytes = await stored.arrayBuffer();
      if (hasValidPmtilesHeader(bytes)) return bytes;
    }
    await cache.delete(PMTILES_PATH);
  } catch {
    // An unreadable cache is as good as an empty one.
  }
  return null;
}

export async function readArchiveBytes(env: MapAssetEnv): Promise<ArrayBuffer> {
  const cache = await openMapCache(env);
  const cached = cache ? await cachedArchive(cache) : null;
  if (cached) return cached;

  const response = await env.fetch(PMTILES_PATH);
  if (!response.ok) throw new Error(`HTTP ${response.status} loading ${PMTILES_PATH}`);
  if (isHtmlResponse(response)) throw new Error(`HTML fallback rejected for ${PMTILES_PATH}`);
  const bytes = await response.arrayBuffer();
  if (!hasValidPmtilesHeader(bytes)) throw new Error(`Invalid PMTiles header for ${PMTILES_PATH}`);
  try {
    await cache?.put(PMTILES_PATH, archiveResponse(bytes));
  } catch {
    // A full quota only costs the next page a fetch; the bytes are in memory now.
  }
  return bytes;
}

/** Range reads answered from memory: no request and no cache round trip per tile. */
export function memorySource(bytes: ArrayBuffer, key: string): Source {
  const size = bytes.byteLength;
  const clamp = (value: number) => Math.min(size, Math.max(0, value));
  return {
    getKey: () => key,
    getBytes: (offset, length) =>
      Promise.resolve({ data: bytes.slice(clamp(offset), clamp(offset + Math.max(0, length))) }),
  };
}
