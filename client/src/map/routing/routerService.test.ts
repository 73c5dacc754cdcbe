import { afterEach, describe, expect, it, vi } from 'vitest';
import { OFFLINE_MAP_CACHE, ROAD_GRAPH_PATH, RouterService } from './routerService';
import { gzipBytes } from './testing/rgfBytes';
import { sketchGraph } from './testing/sketchGraph';

// A street long enough for a road leg between 1 and 2.
//
//   a--1------2--b
const STREET = `
  a--1------2--b
`;

const points = sketchGraph(STREET, [{ path: 'ab' }]);

function streetFile(version = 1): Uint8Array {
  const file = points.file.slice();
  new DataView(file.buffer).setInt32(4, version);
  return file;
}

const [fromLat, fromLng] = points.at('1');
const [toLat, toLng] = points.at('2');
const LEG_MESSAGE = {
  id: 4,
  type: 'routeBetween',
  fromLat,
  fromLng,
  toLat,
  toLng,
  headingDeg: null,
  speedKmh: 0,
};

/** Cache Storage holding one cache in memory. */
class MemoryCaches {
  readonly entries = new Map<string, Response>();
  readonly opened: string[] = [];
  readonly deleted: string[] = [];
  failPut = false;

  open(name: string): Promise<Cache> {
    this.opened.push(name);
    const cache = {
      match: (path: string) => Promise.resolve(this.entries.get(path)?.clone()),
      put: (path: string, response: Response) => {
        if (this.failPut) return Promise.reject(new Error('QuotaExceededError'));
        this.entries.set(path, response);
        return Promise.resolve();
      },
      delete: (path: string) => {
        this.deleted.push(path);
        return Promise.resolve(this.entries.delete(path));
      },
    };
    return Promise.resolve(cache as unknown as Cache);
  }
}

function serviceWith(caches: MemoryCaches | undefined, fetch: (path: string) => Promise<Response>) {
  return new RouterService({ caches: caches as unknown as CacheStorage | undefined, fetch });
}

function binary(bytes: Uint8Array, init: ResponseInit = {}): Response {
  return new Response(bytes as Uint8Array<ArrayBuffer>, {
    headers: { 'content-type': 'application/octet-stream' },
    ...init,
  });
}

describe('RouterService graph loading', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it('fetches the graph, keeps a copy in the offline cache and routes on it', async () => {
    const caches = new MemoryCaches();
    const file = await gzipBytes(streetFile());
    const fetch = vi.fn<(path: string) => Promise<Response>>(() => Promise.resolve(binary(file)));
    const service = serviceWith(caches, fetch);

    const reply = await service.handleMessage(LEG_MESSAGE);
    expect(fetch).toHaveBeenCalledWith(ROAD_GRAPH_PATH);
    expect(caches.opened).toContain(OFFLINE_MAP_CACHE);
    const stored = caches.entries.get(ROAD_GRAPH_PATH)!;
    expect(stored.status).toBe(200);
    expect(stored.headers.get('content-type')).toBe('application/octet-stream');
    expect(new Uint8Array(await stored.arrayBuffer())).toEqual(file);
    expect(reply).toMatchObject({ id: 4, ok: true, result: { usedRoadNetwork: true } });

    await service.handleMessage(LEG_MESSAGE);
    expect(fetch).toHaveBeenCalledTimes(1);
  });

  it('reads the graph from the offline cache without the network', async () => {
    const caches = new MemoryCaches();
    caches.entries.set(ROAD_GRAPH_PATH, binary(await gzipBytes(streetFile())));
    const fetch = vi.fn(() => Promise.reject(new Error('offline')));
    const reply = await serviceWith(caches, fetch).handleMessage(LEG_MESSAGE);
    expect(fetch).not.toHaveBeenCalled();
    expect(reply).toMatchObject({ ok: true, result: { usedRoadNetwork: true } });
  });

  it.each([
    [
      'an HTML page',
      new Response('<html></html>', { headers: { 'content-type': 'text/html; charset=utf-8' } }),
    ],
    ['an error response', new Response('', { status: 500 })],
  ])('drops %s found in the cache and fetches again', async (_case, stored) => {
    const caches = new MemoryCaches();
    caches.entries.set(ROAD_GRAPH_PATH, stored);
    const file = streetFile();
    const reply = await serviceWith(caches, () => Promise.resolve(binary(file))).handleMessage(LEG_MESSAGE);
    expect(caches.deleted).toEqual([ROAD_GRAPH_PATH]);
    expect(reply).toMatchObject({ ok: true, result: { usedRoadNetwork: true } });
  });

  it('drops a kept copy that fails validation, so the next message fetches the file again', async () => {
    const caches = new MemoryCaches();
    caches.entries.set(ROAD_GRAPH_PATH, binary(streetFile(7)));
    const fetch = vi.fn<(path: string) => Promise<Response>>(() => Promise.resolve(binary(streetFile())));
    const service = serviceWith(caches, fetch);
    expect(await service.handleMessage(LEG_MESSAGE)).toMatchObject({
      ok: true,
      result: { usedRoadNetwork: false },
    });
    expect(fetch).not.toHaveBeenCalled();
    expect(caches.entries.has(ROAD_GRAPH_PATH)).toBe(false);
    expect(await service.handleMessage(LEG_MESSAGE)).toMatchObject({
      ok: true,
      result: { usedRoadNetwork: true },
    });
    expect(fetch).toHaveBeenCalledTimes(1);
  });

  it('gives up for good when the platform lacks fetch', async () => {
    const fetch = vi.fn<(path: string) => Promise<Response>>(() => {
      throw new ReferenceError('fetch is not defined');
    });
    const service = serviceWith(undefined, fetch);
    await service.handleMessage(LEG_MESSAGE);
    expect(await service.handleMessage(LEG_MESSAGE)).toMatchObject({
      ok: true,
      result: { usedRoadNetwork: false },
    });
    expect(fetch).toHaveBeenCalledTimes(1);
  });

  it('still routes when the cache refuses the copy', async () => {
    const caches = new MemoryCaches();
    caches.failPut = true;
    const file = streetFile();
    const reply = await serviceWith(caches, () => Promise.resolve(binary(file))).handleMessage(LEG_MESSAGE);
    expect(reply).toMatchObject({ ok: true, result: { usedRoadNetwork: true } });
  });

  it('works without Cache Storage', async () => {
    const file = streetFile();
    const reply = await serviceWith(undefined, () => Promise.resolve(binary(file))).handleMessage(
      LEG_MESSAGE,
    );
    expect(reply).toMatchObject({ ok: true, result: { usedRoadNetwork: true } });
  });

  it.each([
    ['a server error', () => binary(new Uint8Array(), { status: 404 }), false],
    [
      'the page shell served instead of the file',
      () => new Response('<!doctype html>', { headers: { 'content-type': 'application/xhtml+xml' } }),
      false,
    ],
    ['a file that fails validation', () => binary(streetFile(2)), false],
  ])(
    'answers straight-line estimates after %s and tries again on the next message',
    async (_case, respond, cached) => {
      const caches = new MemoryCaches();
      const fetch = vi.fn<(path: string) => Promise<Response>>(() => Promise.resolve(respond()));
      const service = serviceWith(caches, fetch);
      const first = await service.handleMessage(LEG_MESSAGE);
      expect(first).toMatchObject({ id: 4, ok: true, result: { usedRoadNetwork: false } });
      expect(caches.entries.has(ROAD_GRAPH_PATH)).toBe(cached);

      const file = streetFile();
      fetch.mockImplementation(() => Promise.resolve(binary(file)));
      caches.entries.clear();
      const second = await service.handleMessage(LEG_MESSAGE);
      expect(second).toMatchObject({ ok: true, result: { usedRoadNetwork: true } });
    },
  );

  it('gives up for good without gzip decompression', async () => {
    vi.stubGlobal('DecompressionStream', undefined);
    const file = await gzipBytes(streetFile());
    const fetch = vi.fn<(path: string) => Promise<Response>>(() => Promise.resolve(binary(file)));
    const service = serviceWith(undefined, fetch);
    expect(await service.handleMessage(LEG_MESSAGE)).toMatchObject({
      ok: true,
      result: { usedRoadNetwork: false },
    });
    expect(await service.handleMessage(LEG_MESSAGE)).toMatchObject({
      ok: true,
      result: { usedRoadNetwork: false },
    });
    expect(fetch).toHaveBeenCalledTimes(1);
  });

  it('shares one load between messages that arrive while it runs, answering them in order', async () => {
    let release: (response: Response) => void = () => undefined;
    const fetch = vi.fn(() => new Promise<Response>((resolve) => (release = resolve)));
    const service = serviceWith(undefined, fetch);
    const answered: number[] = [];
    const replies = [1, 2, 3].map((id) =>
      service.handleMessage({ ...LEG_MESSAGE, id }).then((reply) => answered.push(reply!.id)),
    );
    await Promise.resolve();
    release(binary(streetFile()));
    await Promise.all(replies);
    expect(fetch).toHaveBeenCalledTimes(1);
    expect(answered).toEqual([1, 2, 3]);
  });
});

describe('RouterService messages', () => {
  const service = serviceWith(undefined, () => Promise.resolve(binary(streetFile())));

  it('does not answer messages of another type', async () => {
    expect(await service.handleMessage({ id: 1, type: 'somethingElse' })).toBeNull();
    expect(await service.handleMessage('routeBetween')).toBeNull();
  });

  it('plans a mission', async () => {
    const reply = await service.handleMessage({
      id: 9,
      type: 'planMission',
      stops: [
        { id: 'far', lat: toLat, lng: toLng },
        { id: 'near', lat: fromLat, lng: fromLng },
      ],
      driverOrigin: points.at('a'),
      smartNearestOrder: true,
      forcedFirstStopId: null,
      driverHeadingDeg: null,
      driverSpeedKmh: 0,
    });
    expect(reply).toMatchObject({ id: 9, ok: true, result: { usedRoadNetwork: true } });
    const result = (reply as { result: { orderedStops: { id: string }[] } }).result;
    expect(result.orderedStops.map((stop) => stop.id)).toEqual(['near', 'far']);
  });

  it('answers a failure with the message of the exception', async () => {
    const reply = await service.handleMessage({
      id: 5,
      type: 'planMission',
      stops: [
        {
          id: 's',
          get lat(): number {
            throw new Error('bad stop');
          },
          lng: 36,
        },
      ],
    });
    expect(reply).toEqual({ id: 5, ok: false, error: 'bad stop' });
  });

  it('answers "worker_error" for a failure without a message', async () => {
    const reply = await service.handleMessage({
      id: 6,
      type: 'planMission',
      stops: [
        {
          id: 's',
          get lat(): number {
            throw new Error('');
          },
          lng: 36,
        },
      ],
    });
    expect(reply).toEqual({ id: 6, ok: false, error: 'worker_error' });
  });
});
