// Offline work reaching the server: a driver records sales and a collection with the simulated-
// offline switch on, reloads, comes back online; the manager's open page receives them live.
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startBackend, type RunningBackend } from './backend';
import { launchChromium } from './browser';
import { startHost, type RunningHost } from './host';
import {
  DRIVER_FRAME,
  MANAGER_FRAME,
  demoAccount,
  eventually,
  localRows,
  putLocalRows,
  signIn,
  serverRows,
} from './pages';

let host: RunningHost;
let backend: RunningBackend;
let browser: Browser;
const contexts: BrowserContext[] = [];
const BACKEND_ADDRESSES = ['http://127.0.0.1:54321/**', 'http://localhost:54321/**'];

beforeAll(async () => {
  [host, backend] = await Promise.all([startHost(), startBackend()]);
  browser = await launchChromium({ backendOrigin: backend.origin });
}, 60_000);

afterAll(async () => {
  await Promise.all(contexts.map((context) => context.close()));
  await browser?.close();
  await Promise.all([host?.stop(), backend?.stop()]);
});

async function signedInPage(role: string, frame: string, prepare: (page: Page) => void = () => undefined) {
  const context = await browser.newContext({ viewport: { width: 420, height: 800 } });
  contexts.push(context);
  const page = await context.newPage();
  prepare(page);
  await page.goto(host.origin);
  await signIn(page, demoAccount(backend, role));
  await page.getByRole('heading', { name: frame }).waitFor();
  return page;
}

type Row = Record<string, unknown>;
const text = (value: unknown) => (typeof value === 'string' ? value : '');
const count = (value: unknown) => (typeof value === 'number' ? value : 0);

/** A sale as the driver's invoice action stores it, with its outbox entry. */
function saleWithEntry(
  id: string,
  driverId: string,
  customer: Row,
  product: Row,
  cartons: number,
  paid: number,
) {
  const price = count(product.cartonPriceMinor);
  const net = cartons * price;
  const previous = count(customer.balanceMinor);
  const now = new Date().toISOString();
  const invoice = {
    id,
    invoiceNumber: 1001,
    invoiceCode: `E2E-${id.slice(-4)}`,
    businessDate: now.slice(0, 10),
    companyId: customer.companyId,
    driverId,
    customerId: customer.id,
    driverName: '',
    customerName: customer.name,
    customerArea: customer.area,
    currency: customer.currency,
    exchangeRateAtSale: 11_500,
    lines: [
      {
        id: `${id}-l1`,
        productId: product.id,
        productName: product.name,
        unit: 'carton',
        piecesPerCarton: product.piecesPerCarton,
        quantity: cartons,
        basePieces: cartons * count(product.piecesPerCarton),
        officialUnitPriceMinor: price,
        soldUnitPriceMinor: price,
        lineTotalMinor: net,
        isPriceOverridden: false,
        isBonusFree: false,
      },
    ],
    returns: [],
    grossSalesMinor: net,
    returnsTotalMinor: 0,
    netTotalMinor: net,
    previousBalanceMinor: previous,
    totalBalanceBeforePaymentMinor: previous + net,
    paidMinor: paid,
    newBalanceDueMinor: previous + net - paid,
    equivalentSyp: net,
    equivalentUsdCents: 0,
    hasPriceOverride: false,
    status: 'posted',
    createdAt: now,
    syncState: 'offline_saved',
  };
  return { invoice, entry: outboxRow(`${id}-m`, 'invoice', id, customer, driverId, invoice) };
}

function outboxRow(
  id: string,
  kind: string,
  entityId: string,
  customer: Row,
  actor: string,
  payload: unknown,
) {
  return {
    id,
    companyId: customer.companyId,
    actorUserId: actor,
    entityType: kind,
    entityId,
    customerId: customer.id,
    payloadJson: JSON.stringify(payload),
    createdAt: new Date().toISOString(),
    attempts: 0,
    nextRetryAt: 0,
    permanentFailure: false,
  };
}

describe('offline work of a driver', () => {
  it('survives a reload, reaches the server once, and shows on the manager’s open page', async () => {
    const notices: string[] = [];
    const manager = await signedInPage('manager', MANAGER_FRAME, (page) =>
      page.on('websocket', (socket) =>
        socket.on('framereceived', ({ payload }) => {
          const frame = String(payload);
          if (frame.includes('DATA_UPDATED') || frame.includes('postgres_changes')) notices.push(frame);
        }),
      ),
    );
    const driver = await signedInPage('driver', DRIVER_FRAME);
    await eventually(
      async () => (await localRows(driver, 'customers')).length >= 2,
      15_000,
      'the first pull',
    );
    const me = (await localRows(driver, 'users')).find(
      (row) => row.username === demoAccount(backend, 'driver').username,
    );
    const driverId = text(me?.id);
    expect(driverId).not.toBe('');
    const customers = (await localRows(driver, 'customers'))
      .filter((row) => row.currency === 'SYP')
      .slice(0, 2);
    const product = (await localRows(driver, 'products')).find(
      (row) => row.saleMode === 'unit' && row.isActive === true && row.baseCurrency === 'SYP',
    );
    expect(customers).toHaveLength(2);
    expect(product).toBeDefined();

    const mutations: string[] = [];
    driver.on('request', (request) => {
      if (request.url().includes('apply_outbox_mutation_v1')) mutations.push(request.url());
    });

    await driver.getByRole('button', { name: 'حالة الاتصال والمزامنة' }).click();
    // The test switch is out of a driver's sight until the popover's heading is held.
    await driver
      .getByRole('dialog', { name: 'تفاصيل المزامنة والاتصال' })
      .getByText('الاتصال السحابي نشط')
      .click({ delay: 1_800 });
    await driver.getByRole('switch', { name: 'وضع الاختبار دون إنترنت' }).click();
    await driver.getByText('دون إنترنت').first().waitFor();

    const stamp = Date.now().toString(16);
    const sales = customers.map((customer, i) =>
      saleWithEntry(`e2e-inv-${stamp}-${i}`, driverId, customer, product!, i + 1, i === 0 ? 1000 : 0),
    );
    const voucher = {
      id: `e2e-vou-${stamp}`,
      companyId: customers[0]!.companyId,
      customerId: customers[0]!.id,
      customerName: customers[0]!.name,
      collectedByUserId: driverId,
      collectedByName: '',
      source: 'driver',
      currency: 'SYP',
      amountMinor: 700,
      exchangeRateAtCollection: 11_500,
      status: 'posted',
      createdAt: new Date().toISOString(),
      syncState: 'offline_saved',
    };
    await putLocalRows(driver, {
      invoices: sales.map((sale) => sale.invoice),
      vouchers: [voucher],
      outbox: [
        ...sales.map((sale) => sale.entry),
        outboxRow(`${voucher.id}-m`, 'driver_voucher', voucher.id, customers[0]!, driverId, voucher),
      ],
    });

    // The reload turns the switch off, so the backend is cut off instead while the page restarts.
    for (const address of BACKEND_ADDRESSES)
      await driver.route(address, (route) => route.abort('internetdisconnected'));
    await driver.reload();
    await driver.getByRole('heading', { name: DRIVER_FRAME }).waitFor();
    expect((await localRows(driver, 'outbox')).length).toBe(3);
    expect(
      (await localRows(driver, 'invoices')).filter((row) => text(row.id).startsWith('e2e-inv')),
    ).toHaveLength(2);
    await eventually(() => Promise.resolve(mutations.length > 0), 15_000, 'a push attempt while cut off');

    for (const address of BACKEND_ADDRESSES) await driver.unroute(address);
    await driver.getByRole('button', { name: 'حالة الاتصال والمزامنة' }).click();
    await driver.getByRole('button', { name: 'مزامنة فورية الآن' }).click();
    await eventually(async () => (await localRows(driver, 'outbox')).length === 0, 20_000, 'an empty outbox');

    const invoiceIds = sales.map((sale) => sale.invoice.id);
    const serverInvoices = await serverRows(manager, 'invoices', invoiceIds);
    expect(serverInvoices.map((row) => row.id).sort()).toEqual([...invoiceIds].sort());
    expect(await serverRows(manager, 'payment_vouchers', [voucher.id])).toHaveLength(1);
    const local = await localRows(driver, 'invoices');
    for (const row of serverInvoices) {
      expect(local.find((invoice) => invoice.id === row.id)).toMatchObject({
        invoiceNumber: row.invoice_number,
        syncState: 'synced',
      });
    }
    expect(new Set(serverInvoices.map((row) => row.invoice_number)).size).toBe(2);

    await eventually(
      async () => {
        const rows = await localRows(manager, 'invoices');
        return invoiceIds.every((id) => rows.some((row) => row.id === id));
      },
      10_000,
      'the sales on the manager’s page',
    );
    expect(notices.length).toBeGreaterThan(0);
    expect((await backend.check()).ok).toBe(true);
  }, 90_000);
});
