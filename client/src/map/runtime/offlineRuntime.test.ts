import { describe, expect, it, vi } from 'vitest';
import type { PMTiles } from 'pmtiles';
import { FULL_ASSET_LIST, PMTILES_PATH } from './mapAssets';
import {
  createOfflineMapRuntime,
  PROTOCOL_UNAVAILABLE,
  type ProtocolLoad,
  type RuntimeDeps,
} from './offlineRuntime';
import { archiveBytes, fakeAssets, type ServedFile } from './testing/fakeAssets';

const ORIGIN = 'http://127.0.0.1:47821';
const ARCHIVE: ServedFile = { body: archiveBytes(3), type: 'application/vnd.pmtiles' };
const servedTree = () =>
  Object.fromEntries(FULL_ASSET_LIST.map((path) => [path, path === PMTILES_PATH ? ARCHIVE : { body: path }]));

function setup(
  options: { pluginStatus?: string; openArchive?: RuntimeDeps['openArchive']; caches?: boolean } = {},
) {
  const assets = fakeAssets(servedTree(), { caches: options.caches ?? true });
  const protocols = new Map<string, ProtocolLoad>();
  const added: unknown[] = [];
  const archive = { source: 'archive' } as unknown as PMTiles;
  const library = {
    setWorkerUrl: vi.fn(),
    getRTLTextPluginStatus: vi.fn(() => options.pluginStatus),
    setRTLTextPlugin: vi.fn(() => Promise.resolve()),
    addProtocol: vi.fn((name: string, load: ProtocolLoad) => void protocols.set(name, load)),
  };
  const tile = vi.fn(() => Promise.resolve({ data: new Uint8Array([1]) }));
  const openArchive = vi.fn(options.openArchive ?? (() => Promise.resolve(archive)));
  const runtime = createOfflineMapRuntime({
    library,
    createProtocol: () => ({ tile, add: (value) => void added.push(value) }),
    openArchive,
    origin: () => ORIGIN,
    assets: assets.env,
  });
  return { runtime, library, protocols, added, archive, tile, openArchive, assets };
}

describe('ensureOfflineMapRuntimeReady', () => {
  it('points the library at our worker and plugin and registers the protocol once', async () => {
    const { runtime, library, added, archive } = setup();
    await Promise.all([runtime.ensureReady(), runtime.ensureReady()]);
    await runtime.ensureReady();
    expect(library.setWorkerUrl).toHaveBeenCalledExactlyOnceWith(`${ORIGIN}/map/maplibre-gl-worker.mjs`);
    expect(library.setRTLTextPlugin).toHaveBeenCalledExactlyOnceWith(`${ORIGIN}/map/rtl-text.js`, false);
    expect(library.addProtocol).toHaveBeenCalledOnce();
    expect(library.addProtocol.mock.calls[0]?.[0]).toBe('pmtiles');
    expect(added).toEqual([archive]);
    expect(runtime.isArchiveLoaded()).toBe(true);
  });

  it.each([
    [undefined, 1],
    ['unavailable', 1],
    ['loaded', 0],
    ['loading', 0],
  ])('with the plugin status %s loads the plugin %i time(s)', async (status, times) => {
    const { runtime, library } = setup(status === undefined ? {} : { pluginStatus: status });
    await runtime.ensureReady();
    expect(library.setRTLTextPlugin).toHaveBeenCalledTimes(times);
  });

  it('keeps going when the library refuses the worker or the plugin', async () => {
    const { runtime, library } = setup();
    library.setWorkerUrl.mockImplementation(() => {
      throw new Error('no');
    });
    library.setRTLTextPlugin.mockImplementation(() => Promise.reject(new Error('plugin')));
    await expect(runtime.ensureReady()).resolves.toBeUndefined();
  });

  it('loads the archive once for every caller and tries again after a failure', async () => {
    let fail = true;
    const { runtime, openArchive } = setup({
      openArchive: () =>
        fail
          ? Promise.reject(new Error('Invalid PMTiles header for /map/as_suwayda.pmtiles'))
          : Promise.resolve({} as PMTiles),
    });
    const first = [runtime.ensureReady(), runtime.ensureReady()];
    await expect(first[0]).rejects.toThrow('Invalid PMTiles header');
    await expect(first[1]).rejects.toThrow('Invalid PMTiles header');
    expect(openArchive).toHaveBeenCalledOnce();
    expect(runtime.isArchiveLoaded()).toBe(false);
    fail = false;
    await runtime.ensureReady();
    expect(openArchive).toHaveBeenCalledTimes(2);
    expect(runtime.isArchiveLoaded()).toBe(true);
  });

  it('answers a tile only after the archive is in, from the reader', async () => {
    let release: (archive: PMTiles) => void = () => undefined;
    const { runtime, protocols, tile, added } = setup({
      openArchive: () => new Promise<PMTiles>((resolve) => (release = resolve)),
    });
    void runtime.ensureReady();
    const load = protocols.get('pmtiles');
    const answer = load!({ url: 'pmtiles://zv-suwayda-offline/9/300/200' }, new AbortController());
    await Promise.resolve();
    expect(tile).not.toHaveBeenCalled();
    release({} as PMTiles);
    await expect(answer).resolves.toEqual({ data: new Uint8Array([1]) });
    expect(added).toHaveLength(1);
  });

  it('fails tile requests without a protocol object', async () => {
    const assets = fakeAssets({});
    const protocols = new Map<string, ProtocolLoad>();
    const runtime = createOfflineMapRuntime({
      library: {
        setWorkerUrl: () => undefined,
        getRTLTextPluginStatus: () => 'loaded',
        setRTLTextPlugin: () => Promise.resolve(),
        addProtocol: (name, load) => void protocols.set(name, load),
      },
      createProtocol: () => {
        throw new Error('no reader');
      },
      openArchive: () => Promise.resolve({} as PMTiles),
      origin: () => ORIGIN,
      assets: assets.env,
    });
    await expect(runtime.ensureReady()).rejects.toThrow(PROTOCOL_UNAVAILABLE);
    await expect(
      protocols.get('pmtiles')!({ url: 'pmtiles://x/1/1/1' }, new AbortController()),
    ).rejects.toThrow(PROTOCOL_UNAVAILABLE);
  });
});

describe('prewarmOfflineMapCache', () => {
  it('stores every asset once and answers true', async () => {
    const { runtime, assets } = setup();
    expect(await runtime.prewarm()).toBe(true);
    expect([...assets.stored.keys()].sort()).toEqual([...FULL_ASSET_LIST].sort());
    expect(assets.stored.get(PMTILES_PATH)?.type).toBe('application/vnd.pmtiles');
    const fetchedOnce = assets.fetched.length;
    expect(await runtime.prewarm()).toBe(true);
    expect(assets.fetched.length).toBe(fetchedOnce);
  });

  it('replaces a cached HTML page of one asset and fails while an asset is missing', async () => {
    const { runtime, assets } = setup();
    const glyph = FULL_ASSET_LIST[10]!;
    assets.store(glyph, { body: '<html></html>', type: 'text/html' });
    expect(await runtime.prewarm()).toBe(true);
    expect(assets.deleted).toContain(glyph);
    expect(assets.stored.get(glyph)?.type).toBe('application/octet-stream');

    const missing = setup();
    missing.assets.store(PMTILES_PATH, ARCHIVE);
    const gone = FULL_ASSET_LIST[3]!;
    const fetchOriginal = missing.assets.env.fetch;
    missing.assets.env.fetch = (path, init) =>
      path === gone ? Promise.resolve(new Response('', { status: 404 })) : fetchOriginal(path, init);
    expect(await missing.runtime.prewarm()).toBe(false);
    expect(missing.assets.stored.has(gone)).toBe(false);
  });

  it('without Cache Storage answers whether the archive is loaded', async () => {
    expect(await setup({ caches: false }).runtime.prewarm()).toBe(true);
    const broken = setup({ caches: false, openArchive: () => Promise.reject(new Error('HTTP 500')) });
    expect(await broken.runtime.prewarm()).toBe(false);
  });
});
