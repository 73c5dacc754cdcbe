// Signing in and out against the backend stand-in, in Debian's chromium, with the page served by
// the real desktop host.
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startBackend, type RunningBackend } from './backend';
import { artifactPath, launchChromium } from './browser';
import { startHost, type RunningHost } from './host';
import { DRIVER_FRAME, MANAGER_FRAME, demoAccount, localRows, signIn } from './pages';
import { DEFAULT_API_PROXY_URL } from '../../client/src/app/backend/defaultSettings';

let host: RunningHost;
let backend: RunningBackend;
let browser: Browser;
const contexts: BrowserContext[] = [];

beforeAll(async () => {
  [host, backend] = await Promise.all([startHost(), startBackend()]);
  browser = await launchChromium({ backendOrigin: backend.origin });
}, 60_000);

afterAll(async () => {
  await Promise.all(contexts.map((context) => context.close()));
  await browser?.close();
  await Promise.all([host?.stop(), backend?.stop()]);
});

const account = (role: string, index = 0) => demoAccount(backend, role, index);

async function newPage(viewport = { width: 420, height: 800 }): Promise<Page> {
  const context = await browser.newContext({ viewport });
  contexts.push(context);
  const page = await context.newPage();
  await page.goto(host.origin);
  await page.getByRole('heading', { name: 'تسجيل الدخول' }).waitFor();
  return page;
}

describe('signing in', () => {
  it.each([
    ['driver', DRIVER_FRAME],
    ['manager', MANAGER_FRAME],
  ])('brings the demo %s into the workspace of the role', async (role, frame) => {
    const page = await newPage();
    const sent: { url: string; clientInfo: string | undefined }[] = [];
    page.on('request', (request) => {
      if (new URL(request.url()).port === '54321') {
        sent.push({ url: request.url(), clientInfo: request.headers()['x-client-info'] });
      }
    });
    await signIn(page, account(role));
    await page.getByRole('heading', { name: frame }).waitFor();
    // The first pull also brings the colleagues this account may see.
    const user = (await localRows(page, 'users')).find((row) => row.username === account(role).username);
    expect(user).toMatchObject({ role });
    const [company] = await localRows(page, 'companies');
    if (role === 'manager') {
      // On a phone the manager's name and company stand in the header's menu.
      await page.getByRole('button', { name: 'القائمة' }).click();
      const menu = page.getByRole('menu', { name: 'القائمة' });
      await menu.getByText(String(user?.fullName), { exact: true }).waitFor();
      await menu.getByText(String(company?.name), { exact: true }).waitFor();
    } else {
      await page.getByText(`${String(user?.fullName)} · ${String(company?.name)}`).waitFor();
    }
    // The health check at load made the proxy address preferred; the backend client identifies itself.
    expect(sent.find((request) => request.url.endsWith('/functions/v1/auth-login'))?.url).toBe(
      `${DEFAULT_API_PROXY_URL}/functions/v1/auth-login`,
    );
    expect(sent.find((request) => request.url.includes('/auth/v1/user'))?.clientInfo).toBe(
      'zelvora-customer/1.0.0',
    );
    expect(await page.evaluate(() => localStorage.getItem('zv_v1_session_user_id'))).toBe(user?.id);
    await page.screenshot({ path: artifactPath(`workspace-${role}.png`) });
  });

  it('shows the refusal of a wrong password in the form', async () => {
    const page = await newPage();
    await signIn(page, account('driver'), 'not-the-password');
    await expect
      .poll(() => page.getByRole('alert').textContent(), { timeout: 10_000 })
      .toBe('بيانات الدخول غير صحيحة، يرجى التأكد والمحاولة مجدداً.');
    expect(await localRows(page, 'users')).toEqual([]);
  });

  it('refuses a second account while a change of the first is unsent, with the count', async () => {
    const page = await newPage();
    await signIn(page, account('driver', 0));
    await page.getByRole('heading', { name: DRIVER_FRAME }).waitFor();
    // One change waits in the outbox when the session is lost (the stored id gone).
    await page.evaluate(
      () =>
        new Promise<void>((done, fail) => {
          const open = indexedDB.open('ZelvoraV1DB');
          open.onerror = () => fail(new Error('cannot open ZelvoraV1DB'));
          open.onsuccess = () => {
            const transaction = open.result.transaction('outbox', 'readwrite');
            transaction.objectStore('outbox').put({
              id: '0190a2b4-0000-7000-8000-000000000001',
              companyId: 'c',
              entityType: 'voucher',
              entityId: 'v1',
              payloadJson: '{}',
              createdAt: new Date().toISOString(),
              attempts: 0,
              nextRetryAt: 0,
              permanentFailure: false,
            });
            transaction.oncomplete = () => {
              open.result.close();
              localStorage.removeItem('zv_v1_session_user_id');
              done();
            };
          };
        }),
    );
    await page.reload();
    await page.getByRole('heading', { name: 'تسجيل الدخول' }).waitFor();
    await signIn(page, account('driver', 1));
    await expect
      .poll(() => page.getByRole('alert').textContent(), { timeout: 10_000 })
      .toBe(
        'توجد 1 حركة غير مزامنة للحساب السابق على هذا الجهاز. يرجى الدخول بالحساب السابق ومزامنتها أو حفظ نسخة طوارئ قبل تبديل الحساب.',
      );
    const usernames = (await localRows(page, 'users')).map((user) => user.username);
    expect(usernames).toContain(account('driver', 0).username);
    expect(usernames).not.toContain(account('driver', 1).username);
  });
});

describe('saved accounts', () => {
  it('appear after signing in and out, fill the form, and can be removed', async () => {
    const page = await newPage();
    await signIn(page, account('manager'));
    await page.getByRole('heading', { name: MANAGER_FRAME }).waitFor();
    const [saved] = await localRows(page, 'savedAccounts');
    const fullName = String(saved?.fullName);
    await page.getByRole('button', { name: 'القائمة' }).click();
    await page.getByRole('button', { name: 'تسجيل الخروج' }).click();
    await page.getByRole('heading', { name: 'تسجيل الدخول' }).waitFor();

    await page.getByRole('button', { name: fullName }).click();
    expect(await page.getByLabel('رقم الهاتف أو اسم المستخدم').inputValue()).toBe(
      account('manager').username,
    );
    expect(await page.getByRole('button', { name: fullName }).getAttribute('aria-pressed')).toBe('true');
    expect(await page.evaluate(() => document.activeElement?.id)).toBe('zv-pass');

    await page.getByRole('button', { name: 'تعديل' }).click();
    await page.getByRole('button', { name: `إزالة حساب ${fullName}` }).click();
    await page.getByText(`تمت إزالة الاختصار المحفوظ لحساب «${fullName}»`).waitFor();
    await expect.poll(() => page.getByText('حسابات محفوظة').count()).toBe(0);
    expect(await page.getByLabel('رقم الهاتف أو اسم المستخدم').inputValue()).toBe('');
    expect(await localRows(page, 'savedAccounts')).toEqual([]);
  });
});

describe('restoring the session', () => {
  it('opens the workspace after a reload with the network cut', async () => {
    const page = await newPage();
    await signIn(page, account('driver'));
    await page.getByRole('heading', { name: DRIVER_FRAME }).waitFor();

    // The loopback host stays reachable when the network goes; the backend does not.
    const context = page.context();
    await context.route(
      (url) => url.origin === host.origin,
      async (route) => route.fulfill({ response: await route.fetch() }),
    );
    await context.setOffline(true);
    await page.reload();
    await page.getByRole('heading', { name: DRIVER_FRAME }).waitFor();
    expect(await page.evaluate(() => navigator.onLine)).toBe(false);
    await context.setOffline(false);
  });
});

describe('addresses of the administration portal', () => {
  it('show the in-app not-found screen, even when signed in', async () => {
    const page = await newPage();
    await signIn(page, account('manager'));
    await page.getByRole('heading', { name: MANAGER_FRAME }).waitFor();
    // The host never serves such an address; inside the page it is reached by going back.
    await page.evaluate(() => {
      history.pushState(null, '', '/Portal-Admin/x');
      history.pushState(null, '', '/');
    });
    await page.goBack();
    await page.getByRole('heading', { name: 'الصفحة غير موجودة' }).waitFor();
    await page.getByText('الرابط الذي تحاول فتحه غير متاح في تطبيق الزبائن.').waitFor();
    await page.getByRole('button', { name: 'العودة إلى Zelvora' }).click();
    await page.getByRole('heading', { name: MANAGER_FRAME }).waitFor();
    expect(new URL(page.url()).pathname).toBe('/');
  });
});

describe('the sign-in screen', () => {
  it.each([
    { width: 360, height: 800, theme: 'light' },
    { width: 360, height: 800, theme: 'dark' },
    { width: 1280, height: 820, theme: 'light' },
    { width: 1280, height: 820, theme: 'dark' },
  ])('at $width×$height in $theme', async ({ width, height, theme }) => {
    const page = await newPage({ width, height });
    if (theme === 'dark') await page.getByRole('button', { name: 'التبديل للوضع الليلي' }).click();
    await page.waitForFunction(() => !document.getElementById('zv-boot-splash'));
    await page.evaluate(() => document.fonts.ready);
    // Nothing sticks out sideways, and every control is at least 44 px high.
    const layout = await page.evaluate(() => ({
      overflow: document.documentElement.scrollWidth - document.documentElement.clientWidth,
      short: Array.from(document.querySelectorAll('button, input'))
        .filter((element) => element.getBoundingClientRect().height < 44)
        .map((element) => element.outerHTML.slice(0, 80)),
    }));
    expect(layout).toEqual({ overflow: 0, short: [] });
    await page.screenshot({ path: artifactPath(`sign-in-${width}x${height}-${theme}.png`) });
  });
});
