// A company's first day, wide and narrow: the manager of a new, empty company follows the
// checklist (the rate, a group, a driver account, a dollar product priced by the carton with its
// own piece price); the driver's open page receives the product without a reload and sells it;
// the manager finds the invoice by number and by the customer's name spelt another way, amends
// the payment and voids it; the driver's receipt shows the void, and the balance and the stock
// are back where they started on a server whose figures still agree with their documents.
import { randomUUID } from 'node:crypto';
import type { Browser, BrowserContext, Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startBackend, type RunningBackend } from './backend';
import { launchChromium } from './browser';
import { startHost, type RunningHost } from './host';
import { DEFAULT_PUBLISHABLE_KEY } from '../../client/src/app/backend/defaultSettings';
import { formatMoney } from '../../client/src/core/rules/money';
import { DRIVER_FRAME, MANAGER_FRAME, demoAccount, eventually, localRows, signIn } from './pages';

let host: RunningHost;
let backend: RunningBackend;
let browser: Browser;
const contexts: BrowserContext[] = [];
const BACKEND = 'http://127.0.0.1:54321';

beforeAll(async () => {
  [host, backend] = await Promise.all([startHost(), startBackend('e2e-owner-pass', 'seed-empty')]);
  browser = await launchChromium({ backendOrigin: backend.origin });
}, 60_000);

afterAll(async () => {
  await Promise.all(contexts.map((context) => context.close()));
  await browser?.close();
  await Promise.all([host?.stop(), backend?.stop()]);
});

type Row = Record<string, unknown>;
const text = (value: unknown) => (typeof value === 'string' ? value : '');
/** Text as read: isolated figures are boxes of their own, so brackets around them gain blanks. */
const spaced = (value: string) =>
  value
    .replace(/[\s\u2066-\u2069]+/g, ' ')
    .replace(/\( /g, '(')
    .replace(/ \)/g, ')')
    .trim();
const dollars = (cents: number) => formatMoney(cents, 'USD');

async function page(viewport: { width: number; height: number }): Promise<Page> {
  const context = await browser.newContext({ viewport });
  contexts.push(context);
  const opened = await context.newPage();
  await opened.goto(host.origin);
  return opened;
}

/** Calls the backend with the page's stored session, as its own sync engine does. */
function backendCall(on: Page, path: string, body?: unknown): Promise<{ status: number; data: unknown }> {
  return on.evaluate(
    async ({ base, route, payload, key }) => {
      const session = JSON.parse(localStorage.getItem('zv_v1_customer_auth') ?? '{}') as {
        access_token?: string;
      };
      const response = await fetch(`${base}${route}`, {
        method: payload === undefined ? 'GET' : 'POST',
        headers: {
          apikey: key,
          authorization: `Bearer ${session.access_token ?? ''}`,
          'content-type': 'application/json',
        },
        ...(payload === undefined ? {} : { body: JSON.stringify(payload) }),
      });
      return { status: response.status, data: (await response.json()) as unknown };
    },
    { base: BACKEND, route: path, payload: body, key: DEFAULT_PUBLISHABLE_KEY },
  );
}

async function serverRow(on: Page, table: string, id: string): Promise<Row> {
  const answer = await backendCall(on, `/rest/v1/${table}?select=*&id=eq.${id}`);
  expect(answer.status).toBe(200);
  return (answer.data as Row[])[0] ?? {};
}

/** Sign-in, as the manager or the driver, up to the workspace's heading. */
async function signedIn(on: Page, username: string, password: string, frame: string) {
  await signIn(on, { role: '', username, password });
  await on.getByRole('heading', { name: frame }).waitFor();
}

function step(manager: Page, title: string): Locator {
  return manager.getByRole('listitem', { name: title });
}

async function sideBar(manager: Page, workspace: string) {
  await manager
    .getByRole('navigation', { name: 'أقسام لوحة الإدارة' })
    .getByRole('button', { name: workspace })
    .click();
}

/** A deliberate drag from the control's start edge (the right, in this page) to its end. */
async function swipe(on: Page, control: Locator) {
  await control.scrollIntoViewIfNeeded();
  const box = await control.boundingBox();
  if (!box) throw new Error('the swipe control is not on screen');
  const start = { x: box.x + box.width - 8, y: box.y + box.height / 2 };
  await on.mouse.move(start.x, start.y);
  await on.mouse.down();
  await on.mouse.move(box.x + 2, start.y, { steps: 25 });
  await on.mouse.up();
}

describe('a company’s first day', () => {
  it('is set up from the checklist, sells in the field and has its invoice corrected', async () => {
    const owner = demoAccount(backend, 'manager');
    const manager = await page({ width: 1280, height: 820 });
    await signedIn(manager, owner.username, owner.password, MANAGER_FRAME);
    const progress = manager.getByTestId('checklist-progress');
    await expect.poll(async () => spaced(await progress.innerText())).toBe('0 / 4 مكتمل');

    // 1. The rate, typed in Arabic figures.
    await step(manager, '1. اعتماد سعر الصرف').getByRole('button', { name: 'مراجعة واعتماد' }).click();
    const rateDialog = manager.getByRole('dialog', { name: 'تحديث سعر الصرف المعتمد' });
    await rateDialog.getByLabel('سعر الصرف الجديد (مقابل 1$)').fill('١٢٠٠٠');
    await rateDialog.getByRole('button', { name: 'اعتماد سعر الصرف' }).click();
    await rateDialog.waitFor({ state: 'detached' });
    await expect.poll(() => step(manager, '1. اعتماد سعر الصرف').getAttribute('data-done')).toBe('true');

    // A group from the catalogue.
    await sideBar(manager, 'المواد');
    await manager.getByRole('button', { name: 'زمرة جديدة' }).click();
    const groupDialog = manager.getByRole('dialog', { name: 'إضافة زمرة مواد جديدة' });
    await groupDialog.getByLabel('اسم الزمرة').fill('زيوت ومعلبات');
    await groupDialog.getByRole('button', { name: 'إضافة الزمرة' }).click();
    await groupDialog.waitFor({ state: 'detached' });

    // 3. The driver account, before any product exists.
    await sideBar(manager, 'الرئيسية');
    await step(manager, '3. إنشاء حساب مندوب').getByRole('button', { name: 'إضافة مندوب' }).click();
    const driverDialog = manager.getByRole('dialog', { name: 'إنشاء حساب مندوب جديد' });
    const driverLogin = { username: `driver-${randomUUID().slice(0, 8)}`, password: 'field-pass-1' };
    await driverDialog.getByLabel('الاسم الكامل للمندوب').fill('سامر الحلبي');
    await driverDialog.getByLabel('اسم المستخدم (أو الهاتف)').fill(driverLogin.username);
    await driverDialog.getByLabel('كلمة المرور (6 أحرف+)').fill(driverLogin.password);
    await driverDialog.getByLabel('اسم المركبة / خط التوزيع').fill('كيا بونغو');
    await driverDialog.getByRole('button', { name: 'إنشاء حساب المندوب' }).click();
    await driverDialog.waitFor({ state: 'detached' });
    await manager.getByRole('listitem').filter({ hasText: 'سامر الحلبي' }).waitFor();

    const driver = await page({ width: 390, height: 844 });
    await signedIn(driver, driverLogin.username, driverLogin.password, DRIVER_FRAME);

    // 2. The product: dollars, by the carton, with its own piece price and an opening stock.
    await sideBar(manager, 'الرئيسية');
    await step(manager, '2. إضافة المواد').getByRole('button', { name: 'إضافة مادة' }).click();
    const editor = manager.getByRole('dialog', { name: 'إضافة مادة جديدة' });
    const productName = 'زيت زيتون بكر ممتاز';
    await editor.getByLabel('اسم المادة').fill(productName);
    await editor.getByLabel('الزمرة').selectOption({ label: 'زيوت ومعلبات' });
    await editor.getByRole('radiogroup', { name: 'العملة' }).getByRole('radio', { name: '$' }).click();
    await editor.getByLabel('السعر الأساسي (للكرتونة)').fill('14,50');
    await editor.getByText('خيارات متقدمة (العبوة، سعر التكلفة، المخزون الافتتاحي)').click();
    await editor.getByLabel('عدد القطع بالكرتونة (1 - 10,000)').fill('12');
    await editor.getByRole('radio', { name: 'سعر قطعة مخصّص' }).click();
    await editor.getByLabel('سعر القطعة المخصّص ($)').fill('1.5');
    await editor.getByLabel('الكمية الافتتاحية في المستودع (عدد الكراتين — اختياري)').fill('10');
    await editor.getByRole('button', { name: 'حفظ المادة' }).click();
    await editor.waitFor({ state: 'detached' });
    const row = manager.getByRole('listitem', { name: productName });
    await expect.poll(async () => spaced(await row.innerText())).toContain('10 كرتونة');
    expect(spaced(await row.innerText())).toContain('مخصّص');
    await eventually(
      async () => (await localRows(manager, 'outbox')).length === 0,
      15_000,
      'the catalogue sent',
    );
    const product = (await localRows(manager, 'products')).find((item) => item.name === productName)!;
    expect(product).toMatchObject({
      baseCurrency: 'USD',
      cartonPriceMinor: 1450,
      piecesPerCarton: 12,
      piecePriceMode: 'custom',
      customPiecePriceMinor: 150,
      warehouseBasePieces: 120,
    });

    // The customer comes from the server, as the customers screen will send it.
    const driverId = text((await localRows(manager, 'users')).find((user) => user.role === 'driver')?.id);
    const customerId = randomUUID();
    const customerName = 'بقالية الأمل';
    const companyId = text(product.companyId);
    const created = await backendCall(manager, '/rest/v1/rpc/apply_outbox_mutation_v1', {
      p_mutation_id: randomUUID(),
      p_company_id: companyId,
      p_entity_type: 'customer',
      p_entity_id: customerId,
      p_payload: {
        name: customerName,
        area: 'قنوات',
        phone: '0933123456',
        currency: 'USD',
        assignedDriverId: driverId,
        visitDays: ['sat', 'sun', 'mon', 'tue', 'wed', 'thu', 'fri'],
        lat: 32.75,
        lng: 36.6,
        isActive: true,
        openingBalanceMinor: 2000,
      },
    });
    expect(created.status).toBe(200);

    // The driver's page, never reloaded, receives both and sells a carton and a piece.
    await eventually(
      async () =>
        (await localRows(driver, 'products')).some((item) => item.id === product.id) &&
        (await localRows(driver, 'customers')).some((item) => item.id === customerId),
      20_000,
      'the catalogue and the shop on the driver’s open page',
    );
    await driver
      .getByRole('navigation', { name: 'التنقل الرئيسي' })
      .getByRole('button', { name: 'الزبائن' })
      .click();
    await driver.getByRole('searchbox', { name: 'ابحث عن زبون أو منطقة أو هاتف...' }).fill(customerName);
    await driver
      .getByRole('list', { name: 'الزبائن' })
      .getByRole('listitem')
      .filter({ hasText: customerName })
      .first()
      .getByRole('button', { name: 'فاتورة' })
      .click();
    await driver.getByRole('searchbox', { name: 'ابحث عن مادة...' }).fill(productName);
    await driver.getByRole('button', { name: `+ ${productName}`, exact: true }).click();
    const productItem = driver
      .getByRole('listitem')
      .filter({ has: driver.getByRole('button', { name: `+ ${productName}` }) });
    await productItem.getByRole('button').first().click();
    const line = driver.getByRole('dialog', { name: productName });
    await line.getByRole('button', { name: /^قطعة/ }).click();
    await line.getByRole('button', { name: /^إضافة للفاتورة/ }).click();
    await line.waitFor({ state: 'detached' });
    await expect
      .poll(async () => spaced(await driver.getByLabel('صافي الفاتورة', { exact: true }).innerText()))
      .toBe(dollars(1450 + 150));
    await driver.getByRole('button', { name: 'الدفع والحفظ' }).click();
    const checkout = driver.getByRole('dialog', { name: `إتمام الفاتورة — ${customerName}` });
    await checkout.getByRole('button', { name: 'دفعة جزئية / ملاحظة' }).click();
    await checkout.getByRole('textbox', { name: 'المبلغ المدفوع' }).fill('5');
    await checkout.getByRole('button', { name: 'تأكيد وحفظ بالمبلغ المدخل' }).click();
    await driver.getByRole('article', { name: /^فاتورة مبيعات #/ }).waitFor();
    await eventually(
      async () => (await localRows(driver, 'invoices')).some((invoice) => invoice.syncState === 'synced'),
      20_000,
      'the invoice on the server',
    );
    const [sold] = await localRows(driver, 'invoices');
    const number = Number(sold?.invoiceNumber);
    await driver
      .getByRole('dialog', { name: /^فاتورة مبيعات/ })
      .getByRole('button', { name: 'إغلاق' })
      .click();
    await driver.getByRole('button', { name: 'العودة للجولة' }).click();

    // The manager's home shows the sale as it arrives.
    await sideBar(manager, 'الرئيسية');
    const sales = manager.getByRole('button', { name: /^صافي المبيعات/ });
    await expect
      .poll(async () => spaced(await sales.innerText()), { timeout: 20_000 })
      .toContain(dollars(1600));

    // The log finds it by its number and by the customer's name spelt without its marks.
    await sideBar(manager, 'المالية');
    await manager.getByRole('tab', { name: 'سجل الفواتير' }).click();
    const search = manager.getByRole('searchbox', {
      name: 'ابحث برقم الفاتورة، الزبون، المنطقة أو المندوب...',
    });
    const invoices = manager.getByRole('list', { name: 'الفواتير' }).getByRole('listitem');
    for (const query of [`#${number}`, 'بقاليه الامل']) {
      await search.fill(query);
      await expect.poll(() => invoices.count()).toBe(1);
      expect(spaced(await invoices.first().innerText())).toContain(`#${number}`);
    }
    const detail = manager.getByRole('article', { name: `فاتورة #${number}` });

    // Amending the payment previews the customer's balance, then the pull brings the result.
    await detail.getByRole('button', { name: 'تعديل', exact: true }).click();
    const amend = manager.getByRole('dialog', { name: /^تعديل فاتورة/ });
    await amend.getByLabel('الدفعة الجديدة ($)').fill('8');
    await expect
      .poll(async () => spaced(await amend.getByTestId('amend-customer-balance').innerText()))
      .toBe(`${dollars(2000 + 1600 - 500)} ← ${dollars(2000 + 1600 - 800)}`);
    await amend.getByLabel('سبب التعديل (3 أحرف على الأقل — إلزامي)').fill('وصل إضافي من المحل');
    await amend.getByRole('button', { name: 'اعتماد التعديل' }).click();
    await amend.waitFor({ state: 'detached' });
    await expect.poll(async () => spaced(await detail.innerText())).toContain('سجل التعديلات الإدارية (1)');

    // Voiding: the swipe, then the invoice reads as voided.
    await detail.getByRole('button', { name: 'إلغاء الفاتورة' }).click();
    const voiding = manager.getByRole('dialog', { name: /^إلغاء فاتورة/ });
    await voiding.getByLabel('سبب إلغاء الفاتورة (3 أحرف على الأقل — إلزامي)').fill('فاتورة لزبون آخر');
    await swipe(manager, voiding.getByRole('slider', { name: /^تأكيد إلغاء الفاتورة/ }));
    await voiding.waitFor({ state: 'detached' });
    await expect
      .poll(async () => spaced(await detail.innerText()))
      .toContain('سبب الإلغاء: فاتورة لزبون آخر');

    // The driver's receipt shows the void once its device has pulled.
    await eventually(
      async () => (await localRows(driver, 'invoices')).some((invoice) => invoice.status === 'voided'),
      30_000,
      'the void on the driver’s device',
    );
    await driver
      .getByRole('navigation', { name: 'التنقل الرئيسي' })
      .getByRole('button', { name: 'الزبائن' })
      .click();
    await driver
      .getByRole('list', { name: 'الزبائن' })
      .getByRole('button', { name: customerName })
      .first()
      .click();
    await driver.getByRole('button', { name: new RegExp(`#${number}(?!\\d)`) }).click();
    await driver.getByText('فاتورة ملغاة — تم تعطيل الطباعة والمشاركة لمنع تداولها كفاتورة سارية').waitFor();

    // Balance and stock are back where they started, and the server's figures agree.
    expect((await serverRow(manager, 'customers', customerId)).balance_minor).toBe(2000);
    expect((await serverRow(manager, 'products', text(product.id))).warehouse_base_pieces).toBe(120);
    const check = await backend.check();
    expect(check.ok, check.output).toBe(true);
  }, 150_000);
});
