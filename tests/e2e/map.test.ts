// The offline map where the driver meets it, in Debian's chromium against the real host and
// backend: the route tab draws the region, the device settings switch the map packs, the location
// picker places a new shop and corrects one, the request reaches the server with the pin's
// coordinates, and with the backend stopped and every other host cut off the map still draws
// after a reload, with no request leaving the loopback addresses.
import type { Browser, BrowserContext, Locator, Page, Request } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startBackend, type RunningBackend } from './backend';
import { launchChromium } from './browser';
import { startHost, type RunningHost } from './host';
import { countNear, pixelsOf } from './mapPixels';
import { DRIVER_FRAME, demoAccount, eventually, localRows, serverRows, signIn } from './pages';

let host: RunningHost;
let backend: RunningBackend;
let browser: Browser;
let context: BrowserContext | undefined;

beforeAll(async () => {
  [host, backend] = await Promise.all([startHost(), startBackend()]);
  browser = await launchChromium({ backendOrigin: backend.origin, webgl: true });
}, 60_000);

afterAll(async () => {
  await context?.close();
  await browser?.close();
  await Promise.all([host?.stop(), backend?.stop()]);
});

interface GazetteerRow {
  nameAr: string;
  lat: number;
  lon: number;
  type?: string;
}

const EARTH_M = 6_371_000;
function metresBetween(a: { lat: number; lon: number }, b: { lat: number; lon: number }): number {
  const rad = Math.PI / 180;
  const dLat = (b.lat - a.lat) * rad;
  const dLon = (b.lon - a.lon) * rad;
  const h = Math.sin(dLat / 2) ** 2 + Math.cos(a.lat * rad) * Math.cos(b.lat * rad) * Math.sin(dLon / 2) ** 2;
  return 2 * EARTH_M * Math.asin(Math.sqrt(h));
}
const northOf = (place: GazetteerRow, metres: number) => ({
  lat: place.lat + metres / (EARTH_M * (Math.PI / 180)),
  lon: place.lon,
});

/** A village whose points 300 m and 1500 m north are nearer to it than to any other place. */
function loneVillage(places: GazetteerRow[]): GazetteerRow {
  const found = places.find((village) => {
    if (village.type !== 'village') return false;
    return [300, 1500].every((metres) => {
      const point = northOf(village, metres);
      const own = metresBetween(point, village);
      return places.every((other) => other === village || metresBetween(point, other) > own + 300);
    });
  });
  if (!found) throw new Error('the place list has no village standing alone');
  return found;
}

const sixDecimals = (value: number) => value.toFixed(6);

async function paste(field: Locator, text: string) {
  await field.evaluate((input, value) => {
    const data = new DataTransfer();
    data.setData('text/plain', value);
    input.dispatchEvent(
      new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }),
    );
  }, text);
}

/** The map of `scope` has its style in and every visible tile drawn. */
async function mapDrawn(scope: Locator) {
  await scope.locator('[data-map-state="ready"][data-map-idle="true"]').waitFor({ timeout: 20_000 });
}

/** The route tab's map shows the region: its background and primary roads in their colours. */
async function expectRegionDrawn(page: Page) {
  const map = page.getByRole('region', { name: 'الخريطة' });
  await mapDrawn(map);
  const box = await map.boundingBox();
  if (!box) throw new Error('the map has no box');
  const pixels = await pixelsOf(page, { x: box.x, y: box.y, width: box.width, height: box.height - 120 });
  expect(countNear(pixels, '#EEF2F0', 4) / pixels.length).toBeGreaterThan(0.05);
  expect(countNear(pixels, '#B45309', 14) + countNear(pixels, '#F59E0B', 6)).toBeGreaterThan(40);
}

const nav = (page: Page, tab: string) =>
  page.getByRole('navigation', { name: 'التنقل الرئيسي' }).getByRole('button', { name: tab }).click();

describe('the driver’s map', () => {
  it('draws the region, switches packs, places shops with the picker, and draws again offline', async () => {
    context = await browser.newContext({ viewport: { width: 390, height: 844 } });
    const requests: string[] = [];
    context.on('request', (request: Request) => void requests.push(request.url()));
    const page = await context.newPage();
    await page.goto(host.origin);
    await signIn(page, demoAccount(backend, 'driver'));
    await page.getByRole('heading', { name: DRIVER_FRAME }).waitFor();
    await eventually(async () => (await localRows(page, 'customers')).length > 0, 15_000, 'the first pull');

    await nav(page, 'الخريطة');
    await expectRegionDrawn(page);

    // The packs: the detailed one is switched on, the satellite one is still to come.
    await nav(page, 'الصندوق');
    await page.getByText('إعدادات الجهاز والطابعة').first().click();
    const packs = page.getByRole('region', { name: 'حزم الخرائط' });
    await expect(packs.getByText('قريباً', { exact: true }).count()).resolves.toBe(1);
    await packs.getByRole('button', { name: 'تفعيل' }).click();
    await page.getByText('تم تفعيل «الخريطة التفصيلية — السويداء»').waitFor();
    expect(await page.evaluate(() => localStorage.getItem('zv_map_mode'))).toBe('detailed');
    await nav(page, 'الخريطة');
    await mapDrawn(page.getByRole('region', { name: 'الخريطة' }));

    // A new shop: the pin's place is named from the place list, and the request carries the pin.
    const places = (await (
      await fetch(`${host.origin}/map/as_suwayda_gazetteer.json`)
    ).json()) as GazetteerRow[];
    const village = loneVillage(places);
    await nav(page, 'الزبائن');
    await page.getByRole('button', { name: /محل جديد/ }).click();
    const picker = page.getByRole('dialog', { name: 'إضافة محل جديد' });
    await mapDrawn(picker);
    const search = picker.getByRole('searchbox');
    const placeLabel = picker.getByTestId('picker-place');
    for (const [metres, label] of [
      [300, `داخل ${village.nameAr}`],
      [1500, `قرب ${village.nameAr} (1.5 كم)`],
    ] as const) {
      const point = northOf(village, metres);
      await paste(search, `${sixDecimals(point.lat)}, ${sixDecimals(point.lon)}`);
      await expect.poll(() => placeLabel.innerText(), { timeout: 10_000 }).toBe(label);
      await mapDrawn(picker);
    }
    const figures = picker.getByTestId('picker-coordinates');
    const before = await figures.innerText();
    await paste(search, '32.7, 36.5');
    await mapDrawn(picker);
    expect(await figures.innerText()).toBe(before);
    expect(await placeLabel.innerText()).toBe(`قرب ${village.nameAr} (1.5 كم)`);

    await paste(search, '32.70891, 36.56954');
    await expect
      .poll(() => picker.getByTestId('picker-coordinates').innerText(), { timeout: 10_000 })
      .toBe('32.70891, 36.56954');
    await mapDrawn(picker);
    await picker.getByRole('button', { name: 'هذا هو المحل — متابعة' }).click();
    await picker.getByLabel(/اسم المحل/).fill('بقالية اختبار الخريطة');
    await picker.getByRole('button', { name: 'حفظ وإرسال المحل' }).click();
    await page.getByText('تم إرسال طلب إضافة «بقالية اختبار الخريطة» لموافقة المدير').waitFor();
    const [request] = (await localRows(page, 'shopRequests')).filter(
      (row) => row.name === 'بقالية اختبار الخريطة',
    );
    expect(request).toMatchObject({ lat: 32.70891, lng: 36.56954 });
    await eventually(
      async () => (await localRows(page, 'outbox')).length === 0,
      20_000,
      'the request pushed',
    );
    const [onServer] = await serverRows(page, 'shop_requests', [String(request!.id)]);
    expect(onServer).toMatchObject({ lat: 32.70891, lng: 36.56954, status: 'pending' });

    // Correcting a shop's place from a shared map link.
    const customers = await localRows(page, 'customers');
    const named = (name: unknown) => customers.filter((row) => row.name === name).length;
    const shop = customers.find(
      (row) => row.isActive === true && typeof row.name === 'string' && named(row.name) === 1,
    )!;
    await page.getByRole('searchbox', { name: 'ابحث عن زبون أو منطقة أو هاتف...' }).fill(String(shop.name));
    await page.getByRole('list', { name: 'الزبائن' }).getByText(String(shop.name), { exact: true }).click();
    await page
      .getByRole('dialog', { name: String(shop.name) })
      .getByRole('button', { name: 'تصحيح الموقع' })
      .click();
    const mover = page.getByRole('dialog', { name: `تعديل موقع «${String(shop.name)}»` });
    await mapDrawn(mover);
    await paste(
      mover.getByRole('searchbox'),
      'https://maps.example/place/@32.7,36.5,17z/data=!3d32.712345!4d36.571234',
    );
    const pinFigures = mover.getByTestId('picker-coordinates');
    await expect.poll(() => pinFigures.innerText(), { timeout: 10_000 }).toMatch(/^32\.7123[45], 36\.57123$/);
    await mapDrawn(mover);
    await mover.getByRole('button', { name: 'تأكيد الموقع هنا' }).click();
    await eventually(
      async () => {
        const moved = (await localRows(page, 'customers')).find((row) => row.id === shop.id);
        return moved?.lat === 32.712345 && moved?.lng === 36.571234;
      },
      10_000,
      'the shop moved to the link’s point',
    );

    // Offline: the backend stops, every host but our own is cut off, and the page is reloaded.
    await backend.stop();
    await context.route('**/*', (route) => {
      const { hostname } = new URL(route.request().url());
      return hostname === '127.0.0.1' || hostname === 'localhost'
        ? route.continue()
        : route.abort('internetdisconnected');
    });
    await page.reload();
    await page.getByRole('heading', { name: DRIVER_FRAME }).waitFor();
    await nav(page, 'الخريطة');
    await expectRegionDrawn(page);

    const left = requests.filter((url) => !['127.0.0.1', 'localhost'].includes(new URL(url).hostname));
    expect(left).toEqual([]);
    const mapFiles = requests.filter((url) => new URL(url).pathname.startsWith('/map/'));
    expect(mapFiles.some((url) => url.endsWith('/map/maplibre-gl-worker.mjs'))).toBe(true);
    expect(mapFiles.some((url) => url.includes('/map/fonts/Noto%20Sans%20Medium/'))).toBe(true);
  });
});
