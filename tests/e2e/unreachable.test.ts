// The backend process really stopped while the browser says online: the status says the server
// cannot be reached, a manual sync says so too, a sale is saved on the device, and its receipt
// carries the stable code with a provisional number. Once the backend is back, the open receipt
// takes the server's number, the server keeps the printed code, and a reload shows the same.
import { execFile } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { backendExecutable, parseAccounts, type DemoAccount } from './backend';
import { launchChromium } from './browser';
import { startHost, type RunningHost } from './host';
import { startReadyProcess, type RunningProcess } from './process';
import { DRIVER_FRAME, eventually, localRows, serverRows, signIn } from './pages';

let host: RunningHost;
let server: RunningProcess | undefined;
let browser: Browser;
let context: BrowserContext | undefined;
let folder = '';
let database = '';
let accounts: DemoAccount[] = [];

/** The backend on `port` over the test's database; 0 picks a free port. */
const serve = (port: string) =>
  startReadyProcess(backendExecutable(), ['serve', '--db', database, '--port', port], 'make build');

beforeAll(async () => {
  folder = mkdtempSync(join(tmpdir(), 'zv-e2e-unreachable-'));
  database = join(folder, 'backend.db');
  const seeded = await promisify(execFile)(backendExecutable(), [
    'seed-demo',
    '--db',
    database,
    '--password',
    'e2e-unreachable',
  ]);
  accounts = parseAccounts(seeded.stdout);
  [host, server] = await Promise.all([startHost(), serve('0')]);
  browser = await launchChromium({ backendOrigin: server.origin });
}, 60_000);

afterAll(async () => {
  await context?.close();
  await browser?.close();
  await Promise.all([host?.stop(), server?.stop()]);
  rmSync(folder, { recursive: true, force: true });
});

type Row = Record<string, unknown>;
const text = (value: unknown) => (typeof value === 'string' ? value : '');
const chip = (page: Page) => page.getByRole('button', { name: 'حالة الاتصال والمزامنة' });
const details = (page: Page) => page.getByRole('dialog', { name: 'تفاصيل المزامنة والاتصال' });

async function syncNow(page: Page) {
  await chip(page).click();
  await details(page).getByRole('button', { name: 'مزامنة فورية الآن' }).click();
}

/** The one invoice of the page that was not there before. */
async function newInvoice(page: Page, before: Set<unknown>): Promise<Row | undefined> {
  return (await localRows(page, 'invoices')).find((row) => !before.has(row.id));
}

describe('a backend that does not answer', () => {
  it('is told as such, and the receipt keeps its code while the number becomes the server’s', async () => {
    context = await browser.newContext({ viewport: { width: 390, height: 844 } });
    const page = await context.newPage();
    await page.goto(host.origin);
    const driver = accounts.find((account) => account.role === 'driver')!;
    await signIn(page, driver);
    await page.getByRole('heading', { name: DRIVER_FRAME }).waitFor();
    await eventually(
      async () => (await localRows(page, 'users')).some((row) => row.username === driver.username),
      15_000,
      'the first pull',
    );
    const me = (await localRows(page, 'users')).find((row) => row.username === driver.username)!;
    const driverId = text(me.id);
    const shops = await localRows(page, 'customers');
    const shop = shops.find(
      (row) =>
        row.currency === 'SYP' &&
        row.isActive === true &&
        shops.filter((other) => other.name === row.name).length === 1,
    )!;
    const product = (await localRows(page, 'products')).find(
      (row) => row.isActive === true && row.saleMode === 'unit' && row.baseCurrency === 'SYP',
    )!;

    const earlier = new Set((await localRows(page, 'invoices')).map((row) => row.id));

    // The process itself stops; the browser still reports online.
    const port = new URL(server!.origin).port;
    await server!.stop();
    server = undefined;
    expect(await page.evaluate(() => navigator.onLine)).toBe(true);
    await syncNow(page);
    await page
      .getByText('تعذّر الوصول إلى الخادم — الحركات محفوظة على الجهاز وستُرسل تلقائياً فور عودة الاتصال')
      .waitFor({ timeout: 20_000 });
    await chip(page).getByText('الخادم غير متاح').waitFor();

    await page
      .getByRole('navigation', { name: 'التنقل الرئيسي' })
      .getByRole('button', { name: 'الزبائن' })
      .click();
    await page.getByRole('searchbox', { name: 'ابحث عن زبون أو منطقة أو هاتف...' }).fill(text(shop.name));
    await page.getByRole('button', { name: 'فاتورة' }).first().click();
    await page.getByRole('searchbox', { name: 'ابحث عن مادة...' }).fill(text(product.name));
    await page.getByRole('button', { name: `+ ${text(product.name)}`, exact: true }).click();
    await page.getByRole('button', { name: 'الدفع والحفظ' }).click();
    await page.getByRole('button', { name: /نقداً بالكامل/ }).click();

    await eventually(async () => (await newInvoice(page, earlier)) !== undefined, 10_000, 'the sale');
    const sold = (await newInvoice(page, earlier))!;
    const deviceNumber = Number(sold.invoiceNumber);
    const code = text(sold.invoiceCode);
    expect(code).toBe(
      `D${driverId
        .replace(/[^A-Za-z0-9]/g, '')
        .slice(-2)
        .toUpperCase()}-${deviceNumber}`,
    );
    await page.getByText(`تم حفظ الفاتورة #${deviceNumber} على الجهاز وستُرسل فور عودة الاتصال`).waitFor();
    const receipt = page.getByRole('article', { name: `فاتورة مبيعات #${deviceNumber}` });
    await receipt.waitFor();
    const reference = receipt.getByTestId('receipt-code');
    expect(await reference.innerText()).toContain(code);
    expect(await reference.innerText()).toContain('رقم مؤقت');

    // Back on the same port with the same data; focus is a tick of the background sync.
    server = await serve(port);
    await eventually(
      async () => {
        await page.evaluate(() => window.dispatchEvent(new Event('focus')));
        const row = await newInvoice(page, earlier);
        return row?.syncState === 'synced';
      },
      20_000,
      'the sale sent',
    );
    const synced = (await newInvoice(page, earlier))!;
    const serverNumber = Number(synced.invoiceNumber);
    expect(serverNumber, 'the server numbers it after its own history').not.toBe(deviceNumber);
    const refreshed = page.getByRole('article', { name: `فاتورة مبيعات #${serverNumber}` });
    await refreshed.waitFor({ timeout: 10_000 });
    expect(await refreshed.getByTestId('receipt-code').innerText()).toBe(code);
    expect(synced.invoiceCode).toBe(code);
    const [row] = await serverRows(page, 'invoices', [text(synced.id)]);
    expect(row).toMatchObject({ invoice_number: serverNumber, invoice_code: code });

    // A real reload reads the same from the device.
    await page.reload();
    await page.getByRole('heading', { name: DRIVER_FRAME }).waitFor();
    await page
      .getByRole('navigation', { name: 'التنقل الرئيسي' })
      .getByRole('button', { name: 'الصندوق' })
      .click();
    await page.getByText('حركات اليوم').click();
    await page.getByRole('button', { name: new RegExp(`#${serverNumber} — `) }).click();
    const reopened = page.getByRole('article', { name: `فاتورة مبيعات #${serverNumber}` });
    await reopened.waitFor();
    expect(await reopened.getByTestId('receipt-code').innerText()).toBe(code);
    await chip(page).waitFor();
    expect(await chip(page).innerText()).not.toContain('الخادم غير متاح');
  }, 120_000);
});
