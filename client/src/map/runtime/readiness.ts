// Whether this device can work offline, and the preparation that gets it there. Inside the
// Android shell and on the desktop host every file is local, so both answer "ready" at once.
import { openMapCache, archiveResponse, type MapAssetEnv, type MapCache } from './archive';
import {
  CORE_ASSETS,
  FULL_ASSET_LIST,
  GAZETTEER_ASSET_PATH,
  hasValidPmtilesHeader,
  isUsableResponse,
  PMTILES_PATH,
  RTL_PLUGIN_PATH,
  ROAD_GRAPH_PATH,
  WORKER_PATH,
} from './mapAssets';

export interface OfflineReadiness {
  ready: boolean;
  isNativeApk: boolean;
  isWindowsDesktop: boolean;
  serviceWorkerReady: boolean;
  appShellReady: boolean;
  mapCacheReady: boolean;
  pmtilesValid: boolean;
  workerReady: boolean;
  gazetteerReady: boolean;
  rtlPluginReady: boolean;
  roadGraphReady: boolean;
  persistentStorage: boolean;
  cachedCoreAssets: number;
  totalCoreAssets: number;
  summaryAr: string;
}

export interface ReadinessEnv {
  assets: MapAssetEnv;
  isNativeApk: () => boolean;
  isWindowsDesktop: () => boolean;
  serviceWorker: () =>
    Pick<ServiceWorkerContainer, 'controller' | 'getRegistration' | 'register'> | undefined;
  storage: () => Pick<StorageManager, 'persisted' | 'persist'> | undefined;
}

export const readinessText = {
  local: 'جاهز بالكامل للعمل الميداني دون إنترنت (التطبيق والخرائط مدمجة محلياً على الجهاز)',
  ready: 'جاهز بالكامل للعمل الميداني دون إنترنت (التطبيق والخرائط محفوظة على الجهاز)',
  activating: 'جاري تفعيل مشغّل العمل دون إنترنت على هذا المتصفح',
  prepare: 'يرجى الضغط على زر تجهيز الخرائط لحفظ خريطة السويداء كاملة للعمل دون إنترنت',
} as const;

export const prepareText = {
  persist: 'تفعيل التخزين الدائم لحماية الفواتير والخرائط...',
  localDone: 'اكتمل التجهيز — التطبيق والخرائط مدمجة وجاهزة للعمل دون إنترنت',
  worker: 'التحقق من مشغّل التطبيق دون إنترنت...',
  archive: 'تحميل خريطة السويداء المدمجة والتحقق من سلامتها...',
  others: 'حفظ دليل القرى والخطوط العربية ومحرك التوجيه دون إنترنت...',
  done: 'اكتمل التجهيز — الجهاز جاهز للعمل دون إنترنت',
  partial: 'تم حفظ الملفات المتاحة محلياً',
} as const;

const TOTAL_CORE_ASSETS = CORE_ASSETS.length;
const HEADER_BYTES = 127;

async function quietly<T>(work: () => Promise<T> | T, fallback: T): Promise<T> {
  try {
    return await work();
  } catch {
    return fallback;
  }
}

function holds(test: () => boolean): boolean {
  try {
    return test();
  } catch {
    return false;
  }
}

function isLocalInstall(env: ReadinessEnv): { native: boolean; desktop: boolean } {
  return { native: holds(env.isNativeApk), desktop: holds(env.isWindowsDesktop) };
}

/** The first bytes of a stored body, read from its stream, which is then let go. */
async function leadingBytes(response: Response, count: number): Promise<Uint8Array> {
  const reader = response.body?.getReader();
  if (!reader) return new Uint8Array(await response.arrayBuffer()).subarray(0, count);
  const head = new Uint8Array(count);
  let filled = 0;
  try {
    while (filled < count) {
      const { done, value } = await reader.read();
      if (done || !value) break;
      const part = value.subarray(0, count - filled);
      head.set(part, filled);
      filled += part.byteLength;
    }
  } finally {
    // The rest of a 2.7 MB body is not needed; waiting for the cancel would gain nothing.
    reader.cancel().catch(() => undefined);
  }
  return head.subarray(0, filled);
}

async function cachedUsable(cache: MapCache | undefined, path: string): Promise<boolean> {
  if (!cache) return false;
  return quietly(async () => isUsableResponse(await cache.match(path)), false);
}

async function archiveCachedValid(cache: MapCache | undefined): Promise<boolean> {
  if (!cache) return false;
  return quietly(async () => {
    const stored = await cache.match(PMTILES_PATH);
    if (!stored || !isUsableResponse(stored)) return false;
    return hasValidPmtilesHeader(await leadingBytes(stored, HEADER_BYTES));
  }, false);
}

async function hasWorker(env: ReadinessEnv): Promise<boolean> {
  return quietly(async () => {
    const container = env.serviceWorker();
    if (!container) return false;
    if (container.controller) return true;
    return Boolean((await container.getRegistration())?.active);
  }, false);
}

export async function getOfflineReadiness(env: ReadinessEnv): Promise<OfflineReadiness> {
  const { native, desktop } = isLocalInstall(env);
  if (native || desktop) {
    return {
      ready: true,
      isNativeApk: native,
      isWindowsDesktop: desktop,
      serviceWorkerReady: true,
      appShellReady: true,
      mapCacheReady: true,
      pmtilesValid: true,
      workerReady: true,
      gazetteerReady: true,
      rtlPluginReady: true,
      roadGraphReady: true,
      persistentStorage: true,
      cachedCoreAssets: TOTAL_CORE_ASSETS,
      totalCoreAssets: TOTAL_CORE_ASSETS,
      summaryAr: readinessText.local,
    };
  }
  const serviceWorkerReady = await hasWorker(env);
  const persistentStorage = await quietly(async () => (await env.storage()?.persisted()) === true, false);
  const cache = await openMapCache(env.assets);
  const [pmtilesValid, workerReady, gazetteerReady, rtlPluginReady, roadGraphReady] = await Promise.all([
    archiveCachedValid(cache),
    cachedUsable(cache, WORKER_PATH),
    cachedUsable(cache, GAZETTEER_ASSET_PATH),
    cachedUsable(cache, RTL_PLUGIN_PATH),
    cachedUsable(cache, ROAD_GRAPH_PATH),
  ]);
  const cachedCoreAssets = [pmtilesValid, workerReady, gazetteerReady, rtlPluginReady, roadGraphReady].filter(
    Boolean,
  ).length;
  const mapCacheReady = cachedCoreAssets === TOTAL_CORE_ASSETS;
  const ready = serviceWorkerReady && mapCacheReady;
  return {
    ready,
    isNativeApk: false,
    isWindowsDesktop: false,
    serviceWorkerReady,
    appShellReady: serviceWorkerReady,
    mapCacheReady,
    pmtilesValid,
    workerReady,
    gazetteerReady,
    rtlPluginReady,
    roadGraphReady,
    persistentStorage,
    cachedCoreAssets,
    totalCoreAssets: TOTAL_CORE_ASSETS,
    summaryAr: ready ? readinessText.ready : mapCacheReady ? readinessText.activating : readinessText.prepare,
  };
}

const BYPASS_HTTP_CACHE: RequestInit = { cache: 'reload' };

async function refreshArchive(env: ReadinessEnv, cache: MapCache): Promise<void> {
  if (await archiveCachedValid(cache)) return;
  const response = await env.assets.fetch(PMTILES_PATH, BYPASS_HTTP_CACHE);
  if (!isUsableResponse(response)) return;
  const bytes = await response.arrayBuffer();
  if (hasValidPmtilesHeader(bytes))
    await cache.put(PMTILES_PATH, archiveResponse(bytes, 'application/octet-stream'));
}

async function refreshAsset(env: ReadinessEnv, cache: MapCache, path: string): Promise<void> {
  if (await cachedUsable(cache, path)) return;
  const response = await env.assets.fetch(path, BYPASS_HTTP_CACHE);
  if (isUsableResponse(response)) await cache.put(path, response);
}

export async function prepareOfflineMode(
  env: ReadinessEnv,
  progress: (text: string) => void = () => undefined,
): Promise<OfflineReadiness> {
  const report = (text: string) => {
    try {
      progress(text);
    } catch {
      // A broken progress display must not stop the preparation.
    }
  };
  report(prepareText.persist);
  await quietly(async () => {
    const storage = env.storage();
    if (storage && !(await storage.persisted())) await storage.persist();
  }, undefined);

  const { native, desktop } = isLocalInstall(env);
  if (native || desktop) {
    report(prepareText.localDone);
    return getOfflineReadiness(env);
  }

  report(prepareText.worker);
  await quietly(async () => {
    const container = env.serviceWorker();
    if (container && !(await container.getRegistration())) await container.register('/sw.js');
  }, undefined);

  const cache = await openMapCache(env.assets);
  report(prepareText.archive);
  if (cache) await quietly(() => refreshArchive(env, cache), undefined);

  report(prepareText.others);
  if (cache) {
    await Promise.all(
      FULL_ASSET_LIST.filter((path) => path !== PMTILES_PATH).map((path) =>
        quietly(() => refreshAsset(env, cache, path), undefined),
      ),
    );
  }

  const readiness = await getOfflineReadiness(env);
  report(readiness.ready ? prepareText.done : prepareText.partial);
  return readiness;
}
