// A driver's sale through the real screens: a customer opened from the customers tab, a carton, a
// weight typed in Arabic figures, a bonus and a damaged return, part paid, committed with the
// backend cut off; the receipt shows the stored figures, is printed on 58 mm and A4, and the
// invoice reaches the server once it can, with the server's number and the same new balance.
import { readFileSync } from 'node:fs';
import type { Browser, BrowserContext, Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startBackend, type RunningBackend } from './backend';
import { artifactPath, launchChromium } from './browser';
import { startHost, type RunningHost } from './host';
import { formatMoney } from '../../client/src/core/rules/money';
import { DRIVER_FRAME, demoAccount, eventually, localRows, signIn, serverRows } from './pages';

let host: RunningHost;
let backend: RunningBackend;
let browser: Browser;
let context: BrowserContext | undefined;
const BACKEND_ADDRESSES = ['http://127.0.0.1:54321/**', 'http://localhost:54321/**'];

beforeAll(async () => {
  [host, backend] = await Promise.all([startHost(), startBackend()]);
  browser = await launchChromium({ backendOrigin: backend.origin });
}, 60_000);

afterAll(async () => {
  await context?.close();
  await browser?.close();
  await Promise.all([host?.stop(), backend?.stop()]);
});

type Row = Record<string, unknown>;
const text = (value: unknown) => (typeof value === 'string' ? value : '');
const count = (value: unknown) => (typeof value === 'number' ? value : 0);
const spaced = (value: string) => value.replace(/\s+/g, ' ').trim();

/** The products of the sale: plain pound prices, so every figure can be worked out here. */
function pickProducts(products: Row[]) {
  const sellable = products.filter((row) => row.isActive === true && row.baseCurrency === 'SYP');
  const units = sellable
    .filter((row) => row.saleMode === 'unit' && count(row.cartonPriceMinor) > 0)
    .sort((a, b) => count(b.cartonPriceMinor) - count(a.cartonPriceMinor));
  const weighed = sellable.find((row) => row.saleMode === 'weight' && count(row.pricePerKgMinor) > 0);
  // The dearest carton is sold and the cheapest one comes back, so the net stays above zero.
  return { carton: units[0], returned: units.at(-1), weighed };
}

/** The customers tab, searched for one customer. */
async function openCustomers(page: Page, customerName: string) {
  await page
    .getByRole('navigation', { name: 'التنقل الرئيسي' })
    .getByRole('button', { name: 'الزبائن' })
    .click();
  await page.getByRole('searchbox', { name: 'ابحث عن زبون أو منطقة أو هاتف...' }).fill(customerName);
}

/** The catalogue row of a product, found through the screen's search box. */
async function productRow(page: Page, name: string, control: string): Promise<Locator> {
  await page.getByRole('searchbox', { name: 'ابحث عن مادة...' }).fill(name);
  const button = page.getByRole('button', { name: control, exact: true });
  await button.waitFor();
  return page.getByRole('listitem').filter({ has: button });
}

/** The line editor opened from the product's own name. */
async function openEditor(page: Page, row: Locator, name: string): Promise<Locator> {
  await row.getByRole('button').first().click();
  const sheet = page.getByRole('dialog', { name });
  await sheet.waitFor();
  return sheet;
}

/** Label → shown amount of the receipt's totals. */
async function receiptTotals(receipt: Locator): Promise<Map<string, string>> {
  const rows = receipt.getByTestId('receipt-total');
  const totals = new Map<string, string>();
  for (const row of await rows.all()) {
    totals.set(spaced(await row.locator('dt').innerText()), spaced(await row.locator('dd').innerText()));
  }
  return totals;
}

/** The pages of a PDF the browser wrote: each page's width and height in points. */
function pdfPages(path: string): { width: number; height: number }[] {
  const source = readFileSync(path, 'latin1');
  return [...source.matchAll(/\/Type\s*\/Page\b[^]*?\/MediaBox\s*\[([^\]]*)\]/g)].map((match) => {
    const [, , width = 0, height = 0] = (match[1] ?? '').trim().split(/\s+/).map(Number);
    return { width, height };
  });
}

const POINTS_PER_MM = 72 / 25.4;

/**
 * The receipt as printed on the chosen paper: the PDF of the print pass (which sizes the page
 * itself, as before any print) and a picture of the print layout at the paper's width.
 */
async function savePrintPreview(page: Page, paperLabel: string, name: string, widthPx: number) {
  await page.getByRole('radio', { name: paperLabel }).click();
  const pdf = artifactPath(`${name}.pdf`);
  await page.pdf({ path: pdf, preferCSSPageSize: true, printBackground: true });
  const viewport = page.viewportSize();
  await page.emulateMedia({ media: 'print' });
  await page.setViewportSize({ width: widthPx, height: 600 });
  await page.screenshot({ path: artifactPath(`${name}.png`), fullPage: true });
  // An amount broken over two lines parts its figures from its currency.
  const brokenAmounts = await page
    .getByTestId('receipt-total')
    .locator('dd')
    .evaluateAll(
      (cells) =>
        cells.filter((cell) => {
          const text = document.createRange();
          text.selectNodeContents(cell);
          const tops = [...text.getClientRects()].map((box) => box.top);
          // Boxes of one line differ by their fonts' metrics; a second line starts a line lower.
          return Math.max(...tops) - Math.min(...tops) > parseFloat(getComputedStyle(cell).lineHeight) / 2;
        }).length,
    );
  await page.emulateMedia({ media: null });
  if (viewport) await page.setViewportSize(viewport);
  return { pages: pdfPages(pdf), brokenAmounts };
}

describe('a driver’s sale', () => {
  it('is composed, paid in part offline, printed and reaches the server with the receipt’s figures', async () => {
    context = await browser.newContext({ viewport: { width: 420, height: 860 } });
    const page = await context.newPage();
    await page.goto(host.origin);
    await signIn(page, demoAccount(backend, 'driver'));
    await page.getByRole('heading', { name: DRIVER_FRAME }).waitFor();
    await eventually(
      async () =>
        (await localRows(page, 'customers')).length > 0 && (await localRows(page, 'products')).length > 0,
      15_000,
      'the first pull',
    );

    const { carton, returned, weighed } = pickProducts(await localRows(page, 'products'));
    expect(carton, 'a unit product priced in pounds').toBeDefined();
    expect(weighed, 'a weight product priced in pounds').toBeDefined();
    expect(returned?.id).not.toBe(carton?.id);
    const cartonPrice = count(carton!.cartonPriceMinor);
    // Kilogram prices of the demo are whole multiples of 250, so 1.5 kg costs a whole amount.
    const kgLine = count(weighed!.pricePerKgMinor) * 1.5;
    expect(Number.isInteger(kgLine)).toBe(true);
    const expectedNet = cartonPrice + kgLine - count(returned!.cartonPriceMinor);
    expect(expectedNet).toBeGreaterThan(0);
    // A third of the net, so the paid and the unpaid parts differ (at half they would not).
    const paid = Math.max(1, Math.floor(expectedNet / 3));

    // A pound customer whose limit, if any, still takes the unpaid part.
    const customer = (await localRows(page, 'customers'))
      .filter((row) => row.currency === 'SYP' && row.isActive !== false)
      .find((row) => {
        const limit = row.creditLimitMinor;
        const after = count(row.balanceMinor) + expectedNet - paid;
        return typeof limit !== 'number' || after <= limit;
      });
    expect(customer, 'a customer who may owe the unpaid part').toBeDefined();
    const customerName = text(customer!.name);
    const before = new Set((await localRows(page, 'invoices')).map((row) => text(row.id)));

    await openCustomers(page, customerName);
    await page
      .getByRole('list', { name: 'الزبائن' })
      .getByRole('listitem')
      .filter({ hasText: customerName })
      .first()
      .getByRole('button', { name: 'فاتورة' })
      .click();
    await page.getByRole('heading', { name: customerName }).waitFor();

    const cartonName = text(carton!.name);
    const cartonRow = await productRow(page, cartonName, `+ ${cartonName}`);
    await cartonRow.getByRole('button', { name: `+ ${cartonName}`, exact: true }).click();
    await expect
      .poll(() => cartonRow.getByRole('button', { name: `الكمية ${cartonName}`, exact: true }).innerText())
      .toBe('1');

    // The bonus: one free piece of the same product, a line of its own.
    const bonusSheet = await openEditor(page, cartonRow, cartonName);
    await bonusSheet.getByRole('switch', { name: 'بونص مجاني' }).click();
    await bonusSheet.getByRole('button', { name: /^إضافة للفاتورة/ }).click();
    await bonusSheet.waitFor({ state: 'detached' });

    const weighedName = text(weighed!.name);
    const weightRow = await productRow(page, weighedName, `الوزن (كغ) ${weighedName}`);
    await weightRow.getByRole('button', { name: `الوزن (كغ) ${weighedName}`, exact: true }).click();
    const weightSheet = page.getByRole('dialog', { name: weighedName });
    await weightSheet.getByRole('textbox', { name: 'الوزن (كغ)' }).fill('١٫٥');
    await expect
      .poll(() => weightSheet.getByRole('textbox', { name: 'الوزن (كغ)' }).inputValue())
      .toBe('1.5');
    await weightSheet.getByRole('button', { name: /^إضافة للفاتورة/ }).click();
    await weightSheet.waitFor({ state: 'detached' });

    const returnedName = text(returned!.name);
    const returnRow = await productRow(page, returnedName, `+ ${returnedName}`);
    const returnSheet = await openEditor(page, returnRow, returnedName);
    await returnSheet.getByRole('button', { name: 'مرتجع', exact: true }).click();
    await returnSheet.getByRole('button', { name: /^كرتونة/ }).click();
    await returnSheet.getByRole('button', { name: 'تالف', exact: true }).click();
    await returnSheet.getByRole('button', { name: /^إضافة مرتجع/ }).click();
    await returnSheet.waitFor({ state: 'detached' });

    await expect
      .poll(async () => spaced(await page.getByLabel('صافي الفاتورة', { exact: true }).innerText()))
      .toBe(formatMoney(expectedNet, 'SYP'));

    for (const address of BACKEND_ADDRESSES)
      await page.route(address, (route) => route.abort('internetdisconnected'));

    await page.getByRole('button', { name: 'الدفع والحفظ' }).click();
    const checkout = page.getByRole('dialog', { name: `إتمام الفاتورة — ${customerName}` });
    await checkout.getByRole('button', { name: 'دفعة جزئية / ملاحظة' }).click();
    await checkout.getByRole('textbox', { name: 'المبلغ المدفوع' }).fill(String(paid));
    await checkout.getByRole('button', { name: 'تأكيد وحفظ بالمبلغ المدخل' }).click();

    const receipt = page.getByRole('article', { name: /^فاتورة مبيعات #/ });
    await receipt.waitFor();
    const created = (await localRows(page, 'invoices')).filter((row) => !before.has(text(row.id)));
    expect(created).toHaveLength(1);
    const stored = created[0]!;
    expect(stored).toMatchObject({
      customerId: customer!.id,
      netTotalMinor: expectedNet,
      paidMinor: paid,
      previousBalanceMinor: customer!.balanceMinor,
      newBalanceDueMinor: count(customer!.balanceMinor) + expectedNet - paid,
    });
    expect(stored.syncState).not.toBe('synced');
    const lines = stored.lines as Row[];
    expect(lines).toEqual(
      expect.arrayContaining([
        expect.objectContaining({ productId: carton!.id, unit: 'carton', quantity: 1, isBonusFree: false }),
        expect.objectContaining({ productId: carton!.id, isBonusFree: true, lineTotalMinor: 0 }),
        expect.objectContaining({
          productId: weighed!.id,
          unit: 'kg',
          quantityMilli: 1500,
          lineTotalMinor: kgLine,
        }),
      ]),
    );
    expect(lines).toHaveLength(3);
    expect(stored.returns).toEqual([
      expect.objectContaining({ productId: returned!.id, unit: 'carton', quantity: 1, condition: 'damaged' }),
    ]);

    const shown = await receiptTotals(receipt);
    expect(shown).toEqual(
      new Map(
        [
          ['صافي الفاتورة', stored.netTotalMinor],
          ['الرصيد السابق', stored.previousBalanceMinor],
          ['الرصيد الإجمالي', stored.totalBalanceBeforePaymentMinor],
          ['الدفعة', stored.paidMinor],
          ['الرصيد المستحق', stored.newBalanceDueMinor],
        ].map(([label, amount]) => [label, formatMoney(amount, 'SYP')]),
      ),
    );
    expect(await receipt.getByTestId('receipt-item').count()).toBe(3);
    await expect.poll(() => receipt.getByTestId('receipt-return').innerText()).toContain(returnedName);
    expect(await receipt.innerText()).toContain(customerName);

    // A roll receipt is one page as long as the receipt, never split; A4 is a plain sheet.
    const roll = await savePrintPreview(page, '58 مم', 'sale-receipt-58mm', 219);
    expect(roll.pages).toHaveLength(1);
    expect(roll.pages[0]!.width / POINTS_PER_MM).toBeCloseTo(58, 0);
    expect(roll.pages[0]!.height / POINTS_PER_MM).toBeLessThan(297);
    expect(roll.brokenAmounts).toBe(0);
    const sheet = await savePrintPreview(page, 'A4', 'sale-receipt-a4', 794);
    expect(sheet.pages).toHaveLength(1);
    expect(sheet.pages[0]!.height / POINTS_PER_MM).toBeCloseTo(297, 0);
    expect(sheet.brokenAmounts).toBe(0);

    await page
      .getByRole('dialog', { name: /^فاتورة مبيعات/ })
      .getByRole('button', { name: 'إغلاق' })
      .click();
    await page.getByRole('button', { name: 'العودة للجولة' }).click();
    await page.getByRole('heading', { name: DRIVER_FRAME }).waitFor();
    expect((await localRows(page, 'outbox')).some((entry) => entry.entityId === stored.id)).toBe(true);

    for (const address of BACKEND_ADDRESSES) await page.unroute(address);
    await page.getByRole('button', { name: 'حالة الاتصال والمزامنة' }).click();
    await page.getByRole('button', { name: 'مزامنة فورية الآن' }).click();
    await eventually(async () => (await localRows(page, 'outbox')).length === 0, 20_000, 'an empty outbox');

    const [onServer] = await serverRows(page, 'invoices', [text(stored.id)]);
    expect(onServer).toMatchObject({
      net_total_minor: stored.netTotalMinor,
      paid_minor: stored.paidMinor,
      new_balance_due_minor: stored.newBalanceDueMinor,
    });
    await eventually(
      async () => {
        const local = (await localRows(page, 'invoices')).find((row) => row.id === stored.id);
        return local?.syncState === 'synced' && local.invoiceNumber === onServer!.invoice_number;
      },
      10_000,
      'the server’s number on the device',
    );
    // The customer's sheet now opens the receipt under the server's number, with the same figures.
    const serverCode = `#${count(onServer!.invoice_number)}`;
    await openCustomers(page, customerName);
    await page
      .getByRole('list', { name: 'الزبائن' })
      .getByRole('button', { name: customerName })
      .first()
      .click();
    await page.getByRole('button', { name: new RegExp(`${serverCode}(?!\\d)`) }).click();
    const reopened = page.getByRole('article', { name: `فاتورة مبيعات ${serverCode}`, exact: true });
    await reopened.waitFor();
    expect(await receiptTotals(reopened)).toEqual(shown);

    const [account] = await serverRows(page, 'customers', [text(customer!.id)]);
    expect(account?.balance_minor).toBe(stored.newBalanceDueMinor);
    const check = await backend.check();
    expect(check.ok, check.output).toBe(true);
  }, 120_000);
});
