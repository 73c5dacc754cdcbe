// The map view alone in Debian's chromium (WebGL through SwiftShader), drawing the region from the
// files the desktop host serves: the base style at known places in both themes and modes, the
// shop clustering, taps, the accuracy circle, short names, and the runtime's handling of a bad
// archive, of the cache and of a lost graphics context.
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { buildMapHarness, serveMapHarness } from '../../client/scripts/mapHarness.mjs';
import type { HarnessViewProps } from '../../client/src/map/testing/harness/harness';
import { launchChromium } from './browser';
import { startHost, type RunningHost } from './host';
import { around, countNear, hexRgb, colourDistance, pixelsOf } from './mapPixels';

let host: RunningHost;
let browser: Browser;
let built: Awaited<ReturnType<typeof buildMapHarness>> | undefined;
let served: Awaited<ReturnType<typeof serveMapHarness>> | undefined;
const contexts: BrowserContext[] = [];

beforeAll(async () => {
  [host, built] = await Promise.all([startHost(), buildMapHarness()]);
  served = await serveMapHarness(built.folder, host.origin);
  browser = await launchChromium({ webgl: true });
}, 60_000);

afterAll(async () => {
  await Promise.all(contexts.map((context) => context.close()));
  await browser?.close();
  await served?.close();
  built?.remove();
  await host?.stop();
});

const VIEWPORT = { width: 390, height: 844 };
const MAIN_TOWN = { lat: 32.7089, lng: 36.5695 };

async function harness(query = ''): Promise<Page> {
  const context = await browser.newContext({ viewport: VIEWPORT });
  contexts.push(context);
  const page = await context.newPage();
  await page.goto(`${served!.origin}/${query}`);
  await page.waitForFunction(() => Boolean(window.zvMapHarness));
  return page;
}

async function show(page: Page, props: HarnessViewProps): Promise<void> {
  await page.evaluate((given) => window.zvMapHarness.render(given), props);
  await page.evaluate(() => window.zvMapHarness.whenDrawn());
}

/** Points of the screen away from the on-map buttons and the attribution. */
const inOpenMap = ({ x, y }: { x: number; y: number }) =>
  x > 80 && x < VIEWPORT.width - 20 && y > 20 && y < VIEWPORT.height - 220;

/** Midpoints of drawn segments of a line layer, longer than 24 px, on screen. */
function lineMidpoints(page: Page, layer: string) {
  return page.evaluate((id) => {
    const map = window.zvMapHarness.map()!;
    const points: { x: number; y: number }[] = [];
    for (const feature of map.queryRenderedFeatures({ layers: [id] })) {
      const geometry = feature.geometry;
      const lines =
        geometry.type === 'LineString'
          ? [geometry.coordinates]
          : geometry.type === 'MultiLineString'
            ? geometry.coordinates
            : [];
      for (const line of lines) {
        for (let index = 1; index < line.length; index += 1) {
          const a = map.project(line[index - 1] as [number, number]);
          const b = map.project(line[index] as [number, number]);
          if (Math.hypot(a.x - b.x, a.y - b.y) > 24) points.push({ x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 });
        }
      }
    }
    return points;
  }, layer);
}

function labelPoints(page: Page, layer: string) {
  return page.evaluate((id) => {
    const map = window.zvMapHarness.map()!;
    return map
      .queryRenderedFeatures({ layers: [id] })
      .flatMap((feature) =>
        feature.geometry.type === 'Point'
          ? [map.project(feature.geometry.coordinates as [number, number])]
          : [],
      );
  }, layer);
}

/** A point where the style draws nothing but its background. */
function emptyPoint(page: Page) {
  return page.evaluate(() => {
    const map = window.zvMapHarness.map()!;
    for (let y = 60; y < 600; y += 23) {
      for (let x = 100; x < 370; x += 23) {
        const around = [
          [x - 3, y - 3],
          [x + 3, y + 3],
        ] as [[number, number], [number, number]];
        if (map.queryRenderedFeatures(around).length === 0) return { x, y };
      }
    }
    return null;
  });
}

const COLOURS = {
  light: { background: '#EEF2F0', primary: '#F59E0B', town: '#0F172A' },
  dark: { background: '#0B1219', primary: '#E09A25', town: '#F8FAFC' },
} as const;

describe('the base map', () => {
  it.each([
    ['basic', 'light'],
    ['detailed', 'light'],
    ['basic', 'dark'],
    ['detailed', 'dark'],
  ] as const)(
    'draws the %s map in the %s theme: background, primary roads and town names where they are',
    async (mode, theme) => {
      const page = await harness();
      await show(page, { theme, styleMode: mode, initialCenter: { ...MAIN_TOWN, zoom: 12.4 } });
      const colours = COLOURS[theme];

      const blank = await emptyPoint(page);
      expect(blank, 'a point with nothing but the background').not.toBeNull();
      const [pixel] = await pixelsOf(page, around(blank!, 1));
      expect(colourDistance(pixel!, hexRgb(colours.background))).toBeLessThanOrEqual(3);

      const roads = (await lineMidpoints(page, 'streets-primary')).filter(inOpenMap).slice(0, 8);
      expect(roads.length, 'primary road segments on screen').toBeGreaterThan(1);
      let onRoad = 0;
      for (const point of roads) {
        if (countNear(await pixelsOf(page, around(point, 5)), colours.primary, 24) > 0) onRoad += 1;
      }
      expect(onRoad, `road colour at ${onRoad} of ${roads.length} segments`).toBeGreaterThanOrEqual(
        Math.ceil(roads.length / 2),
      );

      const towns = (await labelPoints(page, 'places-towns')).filter(inOpenMap);
      expect(towns.length, 'a town name on screen').toBeGreaterThan(0);
      const text = await pixelsOf(page, { x: towns[0]!.x - 30, y: towns[0]!.y - 12, width: 60, height: 24 });
      expect(countNear(text, colours.town, 40)).toBeGreaterThan(10);

      const detailOnly = await page.evaluate(() =>
        ['buildings', 'street-labels'].map((id) => Boolean(window.zvMapHarness.map()!.getLayer(id))),
      );
      expect(detailOnly).toEqual(mode === 'detailed' ? [true, true] : [false, false]);
    },
  );
});

const ring = (count: number, radiusDeg: number) =>
  Array.from({ length: count }, (_, index) => {
    const angle = (index / count) * 2 * Math.PI;
    return {
      id: `s${index}`,
      name: `محل ${index + 1}`,
      lat: MAIN_TOWN.lat + radiusDeg * Math.sin(angle),
      lng: MAIN_TOWN.lng + radiusDeg * Math.cos(angle),
      status: 'active',
    };
  });

function renderedShops(page: Page) {
  return page.evaluate(() => {
    const map = window.zvMapHarness.map()!;
    const count = (layer: string) => map.queryRenderedFeatures({ layers: [layer] }).length;
    return { clusters: count('zv-shop-clusters'), circles: count('zv-shop-circles') };
  });
}

describe('overlays', () => {
  it('draws 35 shops one by one, clusters from the 36th, and goes back to single shops below', async () => {
    const page = await harness();
    const initialCenter = { ...MAIN_TOWN, zoom: 10.5 };
    await show(page, { theme: 'light', styleMode: 'basic', initialCenter, shops: ring(35, 0.02) });
    expect(await renderedShops(page)).toEqual({ clusters: 0, circles: 35 });
    await show(page, { theme: 'light', styleMode: 'basic', initialCenter, shops: ring(36, 0.02) });
    const clustered = await renderedShops(page);
    expect(clustered.clusters).toBeGreaterThan(0);
    expect(clustered.circles).toBeLessThan(36);
    await show(page, { theme: 'light', styleMode: 'basic', initialCenter, shops: ring(35, 0.02) });
    expect(await renderedShops(page)).toEqual({ clusters: 0, circles: 35 });
  });

  it('selects the driver when a tap touches a driver and a shop, and a shop alone otherwise', async () => {
    const page = await harness();
    const shop = { id: 'shop-1', name: 'بقالية الأمل', lat: 32.712, lng: 36.57, status: 'active' };
    const lone = { id: 'shop-2', name: 'فرن الساحة', lat: 32.706, lng: 36.566, status: 'done' };
    await show(page, {
      theme: 'light',
      styleMode: 'basic',
      initialCenter: { ...MAIN_TOWN, zoom: 15 },
      shops: [shop, lone],
      drivers: [{ id: 'driver-1', name: 'سامر', lat: 32.71205, lng: 36.57005, isOnline: true }],
    });
    const [both, alone] = await page.evaluate(
      (points) => points.map((point) => window.zvMapHarness.map()!.project([point.lng, point.lat])),
      [shop, lone],
    );
    await page.mouse.click(both!.x, both!.y);
    await page.mouse.click(alone!.x, alone!.y);
    const taps = await page.evaluate(() =>
      window.zvMapHarness.events.filter((event) => event.name.startsWith('select')),
    );
    expect(taps).toEqual([
      { name: 'selectDriver', args: ['driver-1'] },
      { name: 'selectShop', args: ['shop-2'] },
    ]);
  });

  it.each([
    [5000, 2500],
    [null, 20],
  ])('draws an accuracy of %s m as a circle of %i m', async (accuracyM, radiusM) => {
    const page = await harness();
    const user = { lat: 32.7, lng: 36.6, ...(accuracyM === null ? {} : { accuracyM }) };
    await show(page, {
      theme: 'light',
      styleMode: 'basic',
      initialCenter: { lat: user.lat, lng: user.lng, zoom: 12 },
      userLocation: user,
    });
    const reach = await page.evaluate(
      ({ centre, metres }) => {
        const map = window.zvMapHarness.map()!;
        const hits = (offsetM: number) => {
          const point = map.project([centre.lng, centre.lat + offsetM / 111_320]);
          return map.queryRenderedFeatures(point, { layers: ['zv-user-accuracy-fill'] }).length > 0;
        };
        return { inside: hits(metres * 0.9), outside: hits(metres * 1.15), farther: hits(metres * 1.6) };
      },
      { centre: user, metres: Math.max(radiusM, 400) },
    );
    expect(reach).toEqual(
      radiusM >= 400
        ? { inside: true, outside: false, farther: false }
        : { inside: false, outside: false, farther: false },
    );
    const drawn = await page.evaluate(() => {
      const map = window.zvMapHarness.map()!;
      const [feature] = map.querySourceFeatures('zv-user-accuracy');
      return feature?.properties.radius as number | undefined;
    });
    expect(drawn).toBe(radiusM);
  });

  it('shows a 23-character name as 21 characters and "…", a 22-character one in full', async () => {
    const page = await harness();
    const long = 'سوبرماركت الشوفي الكبير';
    const fits = 'سوبرماركت الشوفي الكبي';
    expect([...long]).toHaveLength(23);
    expect([...fits]).toHaveLength(22);
    await show(page, {
      theme: 'light',
      styleMode: 'basic',
      initialCenter: { ...MAIN_TOWN, zoom: 15 },
      shops: [
        { id: 'a', name: long, lat: MAIN_TOWN.lat + 0.002, lng: MAIN_TOWN.lng },
        { id: 'b', name: fits, lat: MAIN_TOWN.lat - 0.002, lng: MAIN_TOWN.lng },
      ],
    });
    const names = await page.evaluate(() =>
      window.zvMapHarness
        .map()!
        .queryRenderedFeatures({ layers: ['zv-shop-labels'] })
        .map((feature) => `${String(feature.properties.id)}:${String(feature.properties.name)}`)
        .sort(),
    );
    expect(names).toEqual([`a:${[...long].slice(0, 21).join('')}…`, `b:${fits}`]);
  });
});

describe('the offline runtime', () => {
  it('throws a cached HTML page away, fetches the archive again and keeps the real one', async () => {
    const page = await harness();
    const archiveRequests: string[] = [];
    page.on('request', (request) => {
      if (request.url().endsWith('/map/as_suwayda.pmtiles')) archiveRequests.push(request.url());
    });
    await page.evaluate(async () => {
      const cache = await caches.open('zelvora-offline-map-assets-v1');
      await cache.put(
        '/map/as_suwayda.pmtiles',
        new Response('<!doctype html><p>not found</p>', { headers: { 'content-type': 'text/html' } }),
      );
    });
    await show(page, { theme: 'light', styleMode: 'basic' });
    expect(archiveRequests).toHaveLength(1);
    const stored = await page.evaluate(async () => {
      const cache = await caches.open('zelvora-offline-map-assets-v1');
      const response = await cache.match('/map/as_suwayda.pmtiles');
      const head = new Uint8Array(await response!.arrayBuffer()).slice(0, 8);
      return {
        type: response!.headers.get('content-type'),
        magic: String.fromCharCode(...head.slice(0, 7)),
        version: head[7],
      };
    });
    expect(stored).toEqual({ type: 'application/vnd.pmtiles', magic: 'PMTiles', version: 3 });
  });

  it('refuses an archive of version 1 with its message, shows the reload, and draws once the archive is sound', async () => {
    const page = await harness();
    const real = await page.evaluate(async () =>
      Array.from(new Uint8Array(await (await fetch('/map/as_suwayda.pmtiles')).arrayBuffer()).slice(0, 200)),
    );
    expect(real.slice(0, 8)).toEqual([...'PMTiles'].map((char) => char.charCodeAt(0)).concat(3));
    await page.route('**/map/as_suwayda.pmtiles', (route) => {
      const bytes = Buffer.alloc(4096);
      Buffer.from(real).copy(bytes);
      bytes[7] = 1;
      return route.fulfill({ status: 200, contentType: 'application/vnd.pmtiles', body: bytes });
    });
    const refused = await page.evaluate(() =>
      window.zvMapHarness.runtime.ensure().then(
        () => 'loaded',
        (error: Error) => error.message,
      ),
    );
    expect(refused).toBe('Invalid PMTiles header for /map/as_suwayda.pmtiles');

    await page.evaluate(() => window.zvMapHarness.render({ theme: 'light', styleMode: 'basic' }));
    const failure = page.getByRole('alert');
    await failure.getByText('تعذر تحميل الخريطة المتجهية', { exact: true }).waitFor();
    await page.unroute('**/map/as_suwayda.pmtiles');
    await failure.getByRole('button', { name: 'إعادة تحميل الخريطة' }).click();
    await page.evaluate(() => window.zvMapHarness.whenDrawn());
    expect(await page.locator('[data-map-state]').getAttribute('data-map-state')).toBe('ready');
  });

  it('reports a browser with every core file cached but no service worker as not ready yet', async () => {
    const page = await harness();
    await show(page, { theme: 'light', styleMode: 'basic' });
    expect(await page.evaluate(() => window.zvMapHarness.runtime.prewarm())).toBe(true);
    const readiness = await page.evaluate(() => window.zvMapHarness.runtime.readiness());
    expect(readiness).toMatchObject({
      ready: false,
      serviceWorkerReady: false,
      mapCacheReady: true,
      pmtilesValid: true,
      workerReady: true,
      gazetteerReady: true,
      rtlPluginReady: true,
      roadGraphReady: true,
      cachedCoreAssets: 5,
      totalCoreAssets: 5,
      summaryAr: 'جاري تفعيل مشغّل العمل دون إنترنت على هذا المتصفح',
    });
  });

  it('tells of a lost graphics context and draws the overlays again when it returns', async () => {
    const page = await harness();
    await show(page, {
      theme: 'light',
      styleMode: 'basic',
      initialCenter: { ...MAIN_TOWN, zoom: 14 },
      shops: [{ id: 'a', name: 'بقالية', lat: MAIN_TOWN.lat, lng: MAIN_TOWN.lng }],
    });
    await page.evaluate(() => {
      const gl = window.zvMapHarness.map()!.getCanvas().getContext('webgl2');
      (window as unknown as { zvLoseContext: WEBGL_lose_context | null }).zvLoseContext =
        gl?.getExtension('WEBGL_lose_context') ?? null;
      (window as unknown as { zvLoseContext: WEBGL_lose_context }).zvLoseContext.loseContext();
    });
    await page
      .getByRole('button', { name: 'انقطع سياق الرسوميات مؤقتاً — اضغط لإعادة تحميل الخريطة.' })
      .waitFor();
    await page.evaluate(() =>
      (window as unknown as { zvLoseContext: WEBGL_lose_context }).zvLoseContext.restoreContext(),
    );
    await page.getByRole('button', { name: /انقطع سياق الرسوميات/ }).waitFor({ state: 'detached' });
    await page.evaluate(() => window.zvMapHarness.whenDrawn());
    expect(await renderedShops(page)).toEqual({ clusters: 0, circles: 1 });
  });
});
