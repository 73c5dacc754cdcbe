// A driver's money day in the browser: offline, a collection, an expense, a proposed shop and the
// cash box handover; online, all of it reaches the server, the manager approves the settlement
// and the driver's cash box shows the approval after the next pull.
import { randomUUID } from 'node:crypto';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startBackend, type RunningBackend } from './backend';
import { launchChromium } from './browser';
import { startHost, type RunningHost } from './host';
import { DEFAULT_PUBLISHABLE_KEY } from '../../client/src/app/backend/defaultSettings';
import { formatMoneyInput } from '../../client/src/core/rules/invoice/moneyInput';
import { formatMoney } from '../../client/src/core/rules/money';
import { DRIVER_FRAME, MANAGER_FRAME, demoAccount, eventually, localRows, signIn } from './pages';

let host: RunningHost;
let backend: RunningBackend;
let browser: Browser;
const contexts: BrowserContext[] = [];
const BACKEND = 'http://127.0.0.1:54321';

beforeAll(async () => {
  [host, backend] = await Promise.all([startHost(), startBackend()]);
  browser = await launchChromium({ backendOrigin: backend.origin });
}, 60_000);

afterAll(async () => {
  await Promise.all(contexts.map((context) => context.close()));
  await browser?.close();
  await Promise.all([host?.stop(), backend?.stop()]);
});

type Row = Record<string, unknown>;
const text = (value: unknown) => (typeof value === 'string' ? value : '');
const amount = (value: unknown) => (typeof value === 'number' ? value : Number.NaN);
/** Pounds as the page prints them inside its money texts. */
const pounds = (value: number) => formatMoney(value, 'SYP', false);

async function signedInPage(role: string, frame: string, index = 0) {
  const context = await browser.newContext({ viewport: { width: 420, height: 860 } });
  contexts.push(context);
  const page = await context.newPage();
  await page.goto(host.origin);
  await signIn(page, demoAccount(backend, role, index));
  await page.getByRole('heading', { name: frame }).waitFor();
  return page;
}

/** A driver's page after its first pull, with the driver's own local profile. */
async function driverPage(index: number) {
  const page = await signedInPage('driver', DRIVER_FRAME, index);
  const { username } = demoAccount(backend, 'driver', index);
  await eventually(
    async () => (await localRows(page, 'users')).some((row) => row.username === username),
    15_000,
    'the first pull',
  );
  const me = (await localRows(page, 'users')).find((row) => row.username === username)!;
  return { page, me, driverId: text(me.id) };
}

/** A shop in pounds that owes money; demo names repeat across areas, so one with a name of its own. */
async function owingShop(page: Page): Promise<Row> {
  const shops = await localRows(page, 'customers');
  const shop = shops.find(
    (row) =>
      row.currency === 'SYP' &&
      row.isActive === true &&
      amount(row.balanceMinor) > 0 &&
      shops.filter((other) => other.name === row.name).length === 1,
  );
  if (!shop) throw new Error('the demo data has no owing shop in pounds with a unique name');
  return shop;
}

const tab = (page: Page, name: string) =>
  page.getByRole('navigation', { name: 'التنقل الرئيسي' }).getByRole('button', { name }).click();

async function findShop(page: Page, name: string) {
  await tab(page, 'الزبائن');
  await page.getByRole('searchbox', { name: 'ابحث عن زبون أو منطقة أو هاتف...' }).fill(name);
  await page.getByRole('button', { name: 'فاتورة' }).first().waitFor();
}

/**
 * Takes a voucher from the customer list's collect button or from the shop's sheet; `typed` is
 * what the driver keys in. Answers the sheet, still open after the voucher, when it was used.
 */
async function collect(
  page: Page,
  shop: Row,
  typed: string,
  options: { notes?: string; via: 'list' | 'sheet' },
) {
  const name = text(shop.name);
  await findShop(page, name);
  const sheet = page.getByRole('dialog', { name, exact: true });
  if (options.via === 'list') {
    await page.getByRole('button', { name: `قبض — ${name}` }).click();
  } else {
    await page.getByRole('list', { name: 'الزبائن' }).getByText(name, { exact: true }).click();
    await sheet.getByRole('button', { name: 'قبض', exact: true }).click();
  }
  const dialog = page.getByRole('dialog', { name: 'إصدار سند قبض نقدي' });
  const field = dialog.getByLabel('المبلغ المقبوض (ل.س)');
  expect(await field.inputValue(), 'prefilled with what the shop owes').toBe(
    formatMoneyInput(amount(shop.balanceMinor), 'SYP'),
  );
  await field.fill(typed);
  if (options.notes) await dialog.getByLabel('بيان / ملاحظة (اختياري)').fill(options.notes);
  await dialog.getByRole('button', { name: 'تأكيد وحفظ سند القبض' }).click();
  await page.getByText(`تم تسجيل سند قبض من «${name}» وإضافته لصندوقك`).waitFor();
  await dialog.waitFor({ state: 'detached' });
  return sheet;
}

const closingSection = (page: Page) => page.getByRole('region', { name: 'إغلاق اليوم وتسليم الصندوق' });
const expenseButton = (page: Page) => page.getByRole('button', { name: 'مصروف', exact: true });

async function emptyOutbox(page: Page) {
  await eventually(async () => (await localRows(page, 'outbox')).length === 0, 20_000, 'an empty outbox');
}

/** Calls the backend with the page's stored session, as its own sync engine does. */
function backendCall(page: Page, path: string, body?: unknown): Promise<{ status: number; data: unknown }> {
  return page.evaluate(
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

async function serverRows(page: Page, table: string, ids: string[]): Promise<Row[]> {
  const answer = await backendCall(page, `/rest/v1/${table}?select=*&id=in.(${ids.join(',')})`);
  expect(answer.status).toBe(200);
  return answer.data as Row[];
}

/** One change sent the way a manager's device sends its outbox entries. */
async function managerMutation(manager: Page, kind: string, entityId: string, payload: Row) {
  const [me] = (await localRows(manager, 'users')).filter(
    (row) => row.username === demoAccount(backend, 'manager').username,
  );
  const answer = await backendCall(manager, '/rest/v1/rpc/apply_outbox_mutation_v1', {
    p_mutation_id: randomUUID(),
    p_company_id: text(me?.companyId),
    p_entity_type: kind,
    p_entity_id: entityId,
    p_payload: payload,
  });
  expect(answer, `the manager's ${kind}`).toMatchObject({
    status: 200,
    data: { ok: true, already_processed: false },
  });
}

async function treasuryChange(manager: Page, companyId: string, change: () => Promise<void>) {
  const [before] = await serverRows(manager, 'companies', [companyId]);
  await change();
  const [after] = await serverRows(manager, 'companies', [companyId]);
  return amount(after?.syp_treasury) - amount(before?.syp_treasury);
}

async function openSyncPopover(page: Page) {
  await page.getByRole('button', { name: 'حالة الاتصال والمزامنة' }).click();
  await page.getByRole('dialog', { name: 'تفاصيل المزامنة والاتصال' }).waitFor();
}

async function setSimulatedOffline(page: Page, offline: boolean) {
  await openSyncPopover(page);
  const toggle = page.getByRole('switch', { name: 'وضع الاختبار دون إنترنت' });
  // Out of a driver's sight until the popover's heading is held, and in sight while it is on.
  if ((await toggle.count()) === 0) {
    await page
      .getByRole('dialog', { name: 'تفاصيل المزامنة والاتصال' })
      .getByText('الاتصال السحابي نشط')
      .click({ delay: 1_800 });
  }
  if ((await toggle.getAttribute('aria-checked')) !== String(offline)) await toggle.click();
  await page
    .getByRole('dialog', { name: 'تفاصيل المزامنة والاتصال' })
    .getByText(offline ? 'وضع العمل دون إنترنت نشط' : 'الاتصال السحابي نشط')
    .waitFor();
  await page.keyboard.press('Escape');
}

async function syncNow(page: Page) {
  await openSyncPopover(page);
  await page.getByRole('button', { name: 'مزامنة فورية الآن' }).click();
}

/**
 * A deliberate drag from the control's start edge (the right, in this right-to-left page) to its
 * end. Notices float over the lower screen for a few seconds; as a person would, it waits until
 * none covers the start edge.
 */
async function swipeToConfirm(page: Page, label: string) {
  const control = page.getByRole('slider', { name: label });
  await control.scrollIntoViewIfNeeded();
  const box = await control.boundingBox();
  if (!box) throw new Error(`the control "${label}" is not on screen`);
  const start = { x: box.x + box.width - 8, y: box.y + box.height / 2 };
  await eventually(
    () => control.evaluate((input, point) => document.elementFromPoint(point.x, point.y) === input, start),
    10_000,
    `an uncovered start edge of "${label}"`,
  );
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  await page.mouse.move(box.x + 2, start.y, { steps: 25 });
  await page.mouse.up();
}

describe('a driver’s money day', () => {
  it('collects, spends, proposes a shop and hands in the cash box offline; the manager approves', async () => {
    const manager = await signedInPage('manager', MANAGER_FRAME);
    const { page: driver, me, driverId } = await driverPage(0);
    const customer = await owingShop(driver);
    const shopName = text(customer.name);
    const balanceBefore = amount(customer.balanceMinor);
    const collectButton = driver.getByRole('button', { name: `قبض — ${shopName}` });

    // The first demo driver may not collect; the manager allows it and the driver's next pull brings it.
    await findShop(driver, shopName);
    expect(me.canCollectDebtOnly).toBe(false);
    expect(await collectButton.count()).toBe(0);
    await managerMutation(manager, 'driver_permissions', driverId, { driverId, canCollectDebtOnly: true });
    await syncNow(driver);
    await collectButton.waitFor({ timeout: 15_000 });

    const mutations: string[] = [];
    driver.on('request', (request) => {
      if (request.url().includes('apply_outbox_mutation_v1')) mutations.push(request.url());
    });
    await setSimulatedOffline(driver, true);

    // Typed in Arabic-Indic digits, as a driver's keyboard gives them.
    const collected = 7_500;
    await collect(driver, customer, '٧٥٠٠', { notes: 'دفعة على الحساب', via: 'list' });

    const requestedShop = `بقالية التجربة ${Date.now().toString(16)}`;
    await driver.getByRole('button', { name: 'محل جديد' }).click();
    const requestDialog = driver.getByRole('dialog', { name: 'إضافة محل جديد' });
    await requestDialog.getByRole('searchbox').fill('32.7089, 36.5695');
    await requestDialog.getByRole('searchbox').press('Enter');
    await requestDialog.getByRole('button', { name: 'هذا هو المحل — متابعة' }).click();
    await requestDialog.getByLabel('اسم المحل').fill(requestedShop);
    await requestDialog.getByLabel('رقم الهاتف').fill('0933 123 456');
    await requestDialog.getByRole('button', { name: 'حفظ وإرسال المحل' }).click();
    await driver.getByText(`تم إرسال طلب إضافة «${requestedShop}» لموافقة المدير`).waitFor();
    const pending = driver.getByRole('region', { name: 'طلبات محلات قيد المراجعة' });
    await pending.getByText(requestedShop).waitFor();
    expect(await pending.getByText('قيد المراجعة', { exact: true }).count()).toBeGreaterThan(0);

    // A fuel expense without a description takes the default one.
    const spent = 1_500;
    await tab(driver, 'الصندوق');
    await expenseButton(driver).click();
    const expenseDialog = driver.getByRole('dialog', { name: 'تسجيل مصروف يومي' });
    await expenseDialog.getByLabel('المبلغ', { exact: true }).fill(String(spent));
    await expenseDialog.getByRole('button', { name: 'تأكيد تسجيل المصروف' }).click();
    await driver.getByText('تم تسجيل المصروف وخصمه من صندوق اليوم').waitFor();
    await expenseDialog.waitFor({ state: 'detached' });

    const expected = collected - spent;
    const card = driver.getByText('صافي الصندوق (ل.س)').locator('..');
    await card.getByText(pounds(expected), { exact: true }).waitFor();
    expect(await card.innerText()).toContain(`تحصيل: ${pounds(collected)}`);
    expect(await card.innerText()).toContain(`مصاريف: ${pounds(spent)}`);
    expect(await driver.getByText('صافي الصندوق ($)').count(), 'no dollar card without dollars').toBe(0);
    await driver.getByText('حركات اليوم').click();
    const movements = driver.locator('details', { hasText: 'حركات اليوم' });
    await movements.getByText(`سند قبض — ${shopName}`).waitFor();
    expect(await movements.innerText()).toContain(`مصروف: وقود السيارة`);
    expect(await movements.innerText()).toContain(`−${pounds(spent)}`);

    const closing = closingSection(driver);
    await swipeToConfirm(driver, 'تسليم الصندوق المطابق');
    await driver.getByText('تم ترحيل إغلاق الصندوق لحساب المدير بنجاح').waitFor();
    await closing.getByText('بانتظار الاعتماد').waitFor();
    await closing.getByText(`تم تسليم ${pounds(expected)}`).waitFor();
    await driver.getByText('مقفل بعد التسليم').waitFor();
    expect(await expenseButton(driver).count()).toBe(0);

    const [voucher] = (await localRows(driver, 'vouchers')).filter(
      (row) => row.customerId === customer.id && row.collectedByUserId === driverId,
    );
    const [expense] = (await localRows(driver, 'expenses')).filter((row) => row.driverId === driverId);
    const [request] = (await localRows(driver, 'shopRequests')).filter((row) => row.name === requestedShop);
    const [settlement] = (await localRows(driver, 'settlements')).filter((row) => row.driverId === driverId);
    const [company] = await localRows(driver, 'companies');
    expect(amount(company?.activeExchangeRate)).toBeGreaterThan(0);
    expect(voucher).toMatchObject({
      voucherNumber: `RV-${text(voucher?.id).slice(0, 6).toUpperCase()}`,
      exchangeRateAtCollection: company?.activeExchangeRate,
      amountMinor: collected,
      notes: 'دفعة على الحساب',
      syncState: 'offline_saved',
    });
    expect(expense).toMatchObject({
      amountMinor: spent,
      category: 'fuel',
      description: 'وقود السيارة',
      syncState: 'offline_saved',
    });
    expect(request).toMatchObject({
      driverName: me.fullName,
      area: 'السويداء',
      currency: 'SYP',
      status: 'pending',
      phone: '0933 123 456',
      lat: 32.7089,
      lng: 36.5695,
      syncState: 'offline_saved',
    });
    expect(settlement).toMatchObject({
      expectedSyp: expected,
      handedSyp: expected,
      varianceSyp: 0,
      status: 'pending_manager',
      syncState: 'offline_saved',
    });
    const kinds = (await localRows(driver, 'outbox')).map((entry) => entry.entityType).sort();
    expect(kinds).toEqual(['driver_voucher', 'expense', 'shop_request', 'submit_settlement']);
    expect(mutations, 'nothing is sent while offline').toEqual([]);

    await setSimulatedOffline(driver, false);
    await syncNow(driver);
    await emptyOutbox(driver);

    const ids = (row: Row | undefined) => [text(row?.id)];
    expect(await serverRows(manager, 'payment_vouchers', ids(voucher))).toMatchObject([
      { amount_minor: collected, customer_id: customer.id, source: 'driver' },
    ]);
    expect(await serverRows(manager, 'driver_expenses', ids(expense))).toMatchObject([
      { amount_minor: spent, currency: 'SYP', description: 'وقود السيارة' },
    ]);
    expect(await serverRows(manager, 'shop_requests', ids(request))).toMatchObject([
      { name: requestedShop, status: 'pending' },
    ]);
    expect(await serverRows(manager, 'driver_settlements', ids(settlement))).toMatchObject([
      { expected_syp: expected, handed_syp: expected, status: 'pending_manager' },
    ]);
    expect(await serverRows(manager, 'customers', ids(customer))).toMatchObject([
      { balance_minor: balanceBefore - collected },
    ]);
    const sent = async (table: string, row: Row | undefined) =>
      (await localRows(driver, table)).find((candidate) => candidate.id === row?.id)?.syncState === 'synced';
    await eventually(
      async () =>
        (await sent('vouchers', voucher)) &&
        (await sent('expenses', expense)) &&
        (await sent('shopRequests', request)) &&
        (await sent('settlements', settlement)),
      10_000,
      'the day’s records marked as sent',
    );

    const added = await treasuryChange(manager, text(settlement!.companyId), () =>
      managerMutation(manager, 'approve_settlement', text(settlement!.id), { settlementId: settlement!.id }),
    );
    expect(added, 'the approved cash enters the treasury').toBe(expected);

    await syncNow(driver);
    await closing.getByText('معتمد من المدير').waitFor({ timeout: 15_000 });
    expect(await closing.getByText('بانتظار الاعتماد').count()).toBe(0);
    await closing.getByText(`تم تسليم ${pounds(expected)}`).waitFor();
    expect(await expenseButton(driver).count()).toBe(0);
    expect((await localRows(driver, 'settlements')).find((row) => row.id === settlement!.id)).toMatchObject({
      status: 'approved',
    });

    // Money taken after the approved handover reopens the day for exactly that remainder.
    const later = 2_000;
    const owing = (await localRows(driver, 'customers')).find((row) => row.id === customer.id)!;
    await collect(driver, owing, String(later), { via: 'list' });
    await tab(driver, 'الصندوق');
    await closing.getByLabel('مبالغ بعد التسليم').getByText(pounds(later), { exact: true }).waitFor();
    await closing.getByText(`تم تسليم ${pounds(expected)}`).waitFor();
    await swipeToConfirm(driver, 'تسليم الصندوق المطابق');
    await closing.getByText('بانتظار الاعتماد').waitFor();
    await driver.getByText('مقفل بعد التسليم').waitFor();
    await emptyOutbox(driver);
    const supplementary = (await localRows(driver, 'settlements')).find(
      (row) => row.driverId === driverId && row.id !== settlement!.id,
    );
    expect(supplementary).toMatchObject({ expectedSyp: later, handedSyp: later, varianceSyp: 0 });
    expect(
      await serverRows(manager, 'driver_settlements', [text(settlement!.id), text(supplementary?.id)]),
    ).toEqual(
      expect.arrayContaining([
        expect.objectContaining({ id: settlement!.id, status: 'approved', handed_syp: expected }),
        expect.objectContaining({ id: supplementary?.id, status: 'pending_manager', handed_syp: later }),
      ]),
    );
    const addedLater = await treasuryChange(manager, text(settlement!.companyId), () =>
      managerMutation(manager, 'approve_settlement', text(supplementary?.id), {
        settlementId: supplementary?.id,
      }),
    );
    expect(addedLater, 'the remainder enters the treasury').toBe(later);

    const report = await backend.check();
    expect(report.ok, report.output).toBe(true);
  }, 120_000);

  it('hands in again, with a difference and a note, a settlement the manager sent back', async () => {
    const manager = await signedInPage('manager', MANAGER_FRAME);
    const { page: driver, me, driverId } = await driverPage(2);
    if (me.canCollectDebtOnly !== true) {
      await managerMutation(manager, 'driver_permissions', driverId, { driverId, canCollectDebtOnly: true });
      await syncNow(driver);
      await eventually(
        async () =>
          (await localRows(driver, 'users')).some((row) => row.id === driverId && row.canCollectDebtOnly),
        15_000,
        'the collection permission',
      );
    }
    const collected = 10_000;
    const short = 500;
    const shop = await owingShop(driver);
    const sheet = await collect(driver, shop, String(collected), { via: 'sheet' });
    // The sheet the voucher was taken from shows it among the shop's movements and the new balance.
    await sheet.getByText('سند قبض ميداني').waitFor();
    expect(await sheet.innerText()).toContain(pounds(amount(shop.balanceMinor) - collected));
    await sheet.getByRole('button', { name: 'إغلاق' }).click();
    await sheet.waitFor({ state: 'detached' });
    await tab(driver, 'الصندوق');
    const closing = closingSection(driver);
    await swipeToConfirm(driver, 'تسليم الصندوق المطابق');
    await closing.getByText('بانتظار الاعتماد').waitFor();
    await emptyOutbox(driver);
    const [first] = (await localRows(driver, 'settlements')).filter((row) => row.driverId === driverId);
    expect(first).toMatchObject({ handedSyp: collected, status: 'pending_manager' });

    const reason = 'المبلغ المستلم ينقص ٥٠٠ ل.س';
    await managerMutation(manager, 'dispute_settlement', text(first!.id), {
      settlementId: first!.id,
      reason,
    });
    await syncNow(driver);
    await closing.getByText('مُعاد للمراجعة').waitFor({ timeout: 15_000 });
    await closing.getByText('أعادت الإدارة التسوية لمراجعة المبلغ المسلّم').waitFor();
    await closing.getByText(`ملاحظة الإدارة: ${reason}`).waitFor();
    await expenseButton(driver).waitFor();

    await closing.getByRole('button', { name: 'تسجيل فرق / ملاحظة' }).click();
    await closing.getByText('المبالغ الفعلية المسلمة').waitFor();
    const handedField = closing.getByLabel('المسلَّم الفعلي (ل.س)');
    expect(await handedField.inputValue()).toBe(formatMoneyInput(collected, 'SYP'));
    await handedField.fill(String(collected - short));
    await closing.getByText(`−${pounds(short)}`).waitFor();
    await closing.getByLabel('سبب الفرق أو ملاحظة للمحاسب').fill('سقطت ورقة ٥٠٠ في السيارة');
    await swipeToConfirm(driver, 'تأكيد وترحيل بالمبلغ المدخل');
    await closing.getByText('بانتظار الاعتماد').waitFor();
    await closing.getByText(`تم تسليم ${pounds(collected - short)}`).waitFor();

    const local = await localRows(driver, 'settlements');
    const second = local.find((row) => row.driverId === driverId && row.id !== first!.id);
    expect(second).toMatchObject({
      expectedSyp: collected,
      handedSyp: collected - short,
      varianceSyp: -short,
      notes: 'سقطت ورقة ٥٠٠ في السيارة',
      status: 'pending_manager',
    });
    expect(local.find((row) => row.id === first!.id)).toMatchObject({ status: 'superseded' });

    await emptyOutbox(driver);
    const serverSide = await serverRows(manager, 'driver_settlements', [text(first!.id), text(second!.id)]);
    expect(serverSide.find((row) => row.id === first!.id)).toMatchObject({ status: 'superseded' });
    expect(serverSide.find((row) => row.id === second!.id)).toMatchObject({
      expected_syp: collected,
      handed_syp: collected - short,
      variance_syp: -short,
      status: 'pending_manager',
    });

    const added = await treasuryChange(manager, text(second!.companyId), () =>
      managerMutation(manager, 'approve_settlement', text(second!.id), { settlementId: second!.id }),
    );
    expect(added, 'only the handed cash of the standing settlement counts').toBe(collected - short);
    await syncNow(driver);
    await closing.getByText('معتمد من المدير').waitFor({ timeout: 15_000 });
    await closing.getByText(`تم تسليم ${pounds(collected - short)}`).waitFor();
    expect(await closing.getByText('أعادت الإدارة التسوية لمراجعة المبلغ المسلّم').count()).toBe(0);

    const report = await backend.check();
    expect(report.ok, report.output).toBe(true);
  }, 120_000);
});
