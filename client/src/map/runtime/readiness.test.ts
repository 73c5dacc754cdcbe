import { describe, expect, it, vi } from 'vitest';
import { CORE_ASSETS, FULL_ASSET_LIST, PMTILES_PATH } from './mapAssets';
import {
  getOfflineReadiness,
  prepareOfflineMode,
  prepareText,
  readinessText,
  type ReadinessEnv,
} from './readiness';
import { archiveBytes, fakeAssets, type ServedFile } from './testing/fakeAssets';

const ARCHIVE: ServedFile = { body: archiveBytes(3), type: 'application/vnd.pmtiles' };
const tree = () =>
  Object.fromEntries(FULL_ASSET_LIST.map((path) => [path, path === PMTILES_PATH ? ARCHIVE : { body: path }]));

function environment(
  options: { native?: boolean; desktop?: boolean; worker?: 'none' | 'controller' | 'registered' } = {},
) {
  const assets = fakeAssets(tree());
  let registration: { active: object | null } | undefined =
    options.worker === 'registered' ? { active: {} } : undefined;
  const serviceWorker = {
    controller: options.worker === 'controller' ? ({} as ServiceWorker) : null,
    getRegistration: vi.fn(() => Promise.resolve(registration as ServiceWorkerRegistration | undefined)),
    register: vi.fn(() => {
      registration = { active: {} };
      return Promise.resolve(registration as unknown as ServiceWorkerRegistration);
    }),
  };
  let persisted = false;
  const storage = {
    persisted: vi.fn(() => Promise.resolve(persisted)),
    persist: vi.fn(() => Promise.resolve((persisted = true))),
  };
  const env: ReadinessEnv = {
    assets: assets.env,
    isNativeApk: () => options.native ?? false,
    isWindowsDesktop: () => options.desktop ?? false,
    serviceWorker: () => serviceWorker,
    storage: () => storage,
  };
  return { env, assets, serviceWorker, storage };
}

const storeCore = (assets: ReturnType<typeof fakeAssets>) => {
  for (const path of CORE_ASSETS) assets.store(path, path === PMTILES_PATH ? ARCHIVE : { body: path });
};

describe('getOfflineReadiness', () => {
  it.each([
    ['the native shell', { native: true }],
    ['the desktop host', { desktop: true }],
  ])('inside %s reports every flag true', async (_name, options) => {
    const report = await getOfflineReadiness(environment(options).env);
    expect(report).toMatchObject({
      ready: true,
      serviceWorkerReady: true,
      mapCacheReady: true,
      pmtilesValid: true,
      persistentStorage: true,
      cachedCoreAssets: 5,
      totalCoreAssets: 5,
      summaryAr: readinessText.local,
    });
  });

  it('with the five core assets cached but no service worker is not ready and says it is activating', async () => {
    const { env, assets } = environment();
    storeCore(assets);
    expect(await getOfflineReadiness(env)).toMatchObject({
      ready: false,
      serviceWorkerReady: false,
      appShellReady: false,
      mapCacheReady: true,
      cachedCoreAssets: 5,
      summaryAr: readinessText.activating,
    });
  });

  it.each([
    ['a controlling worker', 'controller' as const],
    ['an active registration', 'registered' as const],
  ])('with %s and the core assets cached is ready', async (_name, worker) => {
    const { env, assets } = environment({ worker });
    storeCore(assets);
    expect(await getOfflineReadiness(env)).toMatchObject({ ready: true, summaryAr: readinessText.ready });
  });

  it('counts a cached HTML archive and a damaged one as missing', async () => {
    const { env, assets } = environment({ worker: 'controller' });
    storeCore(assets);
    assets.store(PMTILES_PATH, { body: archiveBytes(1) });
    assets.store(CORE_ASSETS[3], { body: '<html></html>', type: 'text/html' });
    expect(await getOfflineReadiness(env)).toMatchObject({
      ready: false,
      pmtilesValid: false,
      gazetteerReady: false,
      workerReady: true,
      cachedCoreAssets: 3,
      summaryAr: readinessText.prepare,
    });
  });

  it('never throws: a failing service worker and storage read as false flags', async () => {
    const { env } = environment();
    const broken: ReadinessEnv = {
      ...env,
      serviceWorker: () => {
        throw new Error('blocked');
      },
      storage: () => ({
        persisted: () => Promise.reject(new Error('no')),
        persist: () => Promise.reject(new Error('no')),
      }),
      assets: { ...env.assets, caches: () => ({ open: () => Promise.reject(new Error('denied')) }) },
    };
    expect(await getOfflineReadiness(broken)).toMatchObject({
      ready: false,
      serviceWorkerReady: false,
      persistentStorage: false,
      cachedCoreAssets: 0,
    });
  });
});

describe('prepareOfflineMode', () => {
  it('reports its steps in order, registers the worker and fills the cache', async () => {
    const { env, assets, serviceWorker, storage } = environment();
    const steps: string[] = [];
    const report = await prepareOfflineMode(env, (text) => steps.push(text));
    expect(steps).toEqual([
      prepareText.persist,
      prepareText.worker,
      prepareText.archive,
      prepareText.others,
      prepareText.done,
    ]);
    expect(storage.persist).toHaveBeenCalledOnce();
    expect(serviceWorker.register).toHaveBeenCalledExactlyOnceWith('/sw.js');
    expect([...assets.stored.keys()].sort()).toEqual([...FULL_ASSET_LIST].sort());
    expect(assets.fetched.every((entry) => entry.init?.cache === 'reload')).toBe(true);
    expect(report.ready).toBe(true);
  });

  it('keeps what is cached, stores no damaged archive and says only the available files were kept', async () => {
    const { env, assets } = environment();
    const fetchTree = assets.env.fetch;
    assets.env.fetch = (path, init) =>
      path === PMTILES_PATH ? Promise.resolve(new Response(archiveBytes(1))) : fetchTree(path, init);
    assets.store(CORE_ASSETS[1], { body: 'cached worker' });
    const steps: string[] = [];
    const report = await prepareOfflineMode(env, (text) => steps.push(text));
    expect(steps.at(-1)).toBe(prepareText.partial);
    expect(assets.stored.has(PMTILES_PATH)).toBe(false);
    expect(assets.fetched.map((entry) => entry.path)).not.toContain(CORE_ASSETS[1]);
    expect(report).toMatchObject({ ready: false, pmtilesValid: false, cachedCoreAssets: 4 });
  });

  it('on the desktop host only asks for persistent storage', async () => {
    const { env, assets, serviceWorker } = environment({ desktop: true });
    const steps: string[] = [];
    const report = await prepareOfflineMode(env, (text) => steps.push(text));
    expect(steps).toEqual([prepareText.persist, prepareText.localDone]);
    expect(serviceWorker.register).not.toHaveBeenCalled();
    expect(assets.fetched).toEqual([]);
    expect(report.ready).toBe(true);
  });
});
