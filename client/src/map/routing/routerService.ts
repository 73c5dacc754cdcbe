// The worker's side: loads the road graph once (cache first, then the local server) and answers messages.
import { isValidPoint } from './geometry';
import { planMissionRoute, type MissionStopInput } from './missionPlan';
import { loadGzippedRgf } from './rgfReader';
import { buildRoadGraph } from './roadGraph';
import { routeBetween } from './routeBetween';
import { RoadRouter } from './roadRouter';
import type { RoutingReply } from './routingMessages';

export const ROAD_GRAPH_PATH = '/map/as_suwayda_roads.rgf';
export const OFFLINE_MAP_CACHE = 'zelvora-offline-map-assets-v1';
const UNSUPPORTED_TEXT = 'decompression_stream_unsupported';

export interface RouterServiceEnvironment {
  /** The browser's Cache Storage; absent where the platform has none. */
  caches: CacheStorage | undefined;
  fetch: (path: string) => Promise<Response>;
}

function isHtml(response: Response): boolean {
  const type = response.headers.get('content-type') ?? '';
  return type.includes('text/html') || type.includes('application/xhtml');
}

async function openCache(caches: CacheStorage | undefined): Promise<Cache | null> {
  if (!caches) return null;
  try {
    return await caches.open(OFFLINE_MAP_CACHE);
  } catch {
    return null;
  }
}

async function cachedGraphBytes(cache: Cache): Promise<Uint8Array | null> {
  try {
    const stored = await cache.match(ROAD_GRAPH_PATH);
    if (!stored) return null;
    if (stored.ok && !isHtml(stored)) return new Uint8Array(await stored.arrayBuffer());
    await cache.delete(ROAD_GRAPH_PATH);
  } catch {
    // A broken cache entry is no worse than an empty cache: the server still has the file.
  }
  return null;
}

async function readGraphBytes(env: RouterServiceEnvironment, cache: Cache | null): Promise<Uint8Array> {
  const cached = cache && (await cachedGraphBytes(cache));
  if (cached) return cached;
  const response = await env.fetch(ROAD_GRAPH_PATH);
  if (!response.ok) throw new Error(`HTTP ${response.status}`);
  if (isHtml(response)) throw new Error('html_fallback_rejected');
  const bytes = new Uint8Array(await response.arrayBuffer());
  if (cache) {
    const copy = new Response(bytes, {
      status: 200,
      headers: { 'content-type': 'application/octet-stream' },
    });
    await cache.put(ROAD_GRAPH_PATH, copy).catch(() => undefined);
  }
  return bytes;
}

/** Failures that no later attempt can cure: the platform lacks something the loader needs. */
function isMissingFacility(error: unknown): boolean {
  return (
    error instanceof ReferenceError || (error instanceof Error && error.message.includes(UNSUPPORTED_TEXT))
  );
}

type MessageRecord = Record<string, unknown>;

function numberOr<T>(value: unknown, fallback: T): number | T {
  return typeof value === 'number' ? value : fallback;
}

function stopsOf(value: unknown): MissionStopInput[] {
  if (!Array.isArray(value)) return [];
  return value.filter((stop): stop is MissionStopInput => typeof stop === 'object' && stop !== null);
}

export class RouterService {
  readonly router = new RoadRouter();
  private unsupported = false;
  private loading: Promise<void> | null = null;

  constructor(private readonly env: RouterServiceEnvironment) {}

  /** Loads the graph unless it is loaded or cannot ever be; failures leave straight-line answers. */
  async ensureGraph(): Promise<void> {
    if (this.router.graph || this.unsupported) return;
    this.loading ??= this.load().finally(() => {
      this.loading = null;
    });
    await this.loading;
  }

  private async load(): Promise<void> {
    const cache = await openCache(this.env.caches);
    try {
      const bytes = await readGraphBytes(this.env, cache);
      const rgf = await loadGzippedRgf(bytes).catch(async (error: unknown) => {
        // A kept copy that does not parse would fail every later attempt too: fetch afresh next time.
        if (cache && !isMissingFacility(error)) await cache.delete(ROAD_GRAPH_PATH).catch(() => false);
        throw error;
      });
      this.router.setGraph(buildRoadGraph(rgf));
    } catch (error) {
      if (isMissingFacility(error)) this.unsupported = true;
    }
  }

  /** The reply to one message, or null for a message this worker does not know. */
  async handleMessage(data: unknown): Promise<RoutingReply | null> {
    await this.ensureGraph();
    if (typeof data !== 'object' || data === null) return null;
    const message = data as MessageRecord;
    const id = numberOr(message.id, 0);
    if (message.type !== 'routeBetween' && message.type !== 'planMission') return null;
    try {
      return { id, ok: true, result: this.answer(message) };
    } catch (error) {
      const text = error instanceof Error && error.message ? error.message : 'worker_error';
      return { id, ok: false, error: text };
    }
  }

  private answer(message: MessageRecord) {
    if (message.type === 'routeBetween') {
      return routeBetween(this.router, {
        fromLat: numberOr(message.fromLat, NaN),
        fromLng: numberOr(message.fromLng, NaN),
        toLat: numberOr(message.toLat, NaN),
        toLng: numberOr(message.toLng, NaN),
        headingDeg: numberOr(message.headingDeg, null),
        speedKmh: numberOr(message.speedKmh, 0),
      });
    }
    return planMissionRoute(this.router, {
      stops: stopsOf(message.stops),
      driverOrigin: isValidPoint(message.driverOrigin) ? message.driverOrigin : null,
      smartNearestOrder: message.smartNearestOrder === true,
      forcedFirstStopId: typeof message.forcedFirstStopId === 'string' ? message.forcedFirstStopId : null,
      driverHeadingDeg: numberOr(message.driverHeadingDeg, null),
      driverSpeedKmh: numberOr(message.driverSpeedKmh, 0),
    });
  }
}
