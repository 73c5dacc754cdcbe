// Signing in through the page and reading its local database, shared by the browser suites.
import type { Page } from 'playwright-core';
import type { DemoAccount, RunningBackend } from './backend';
import { DEFAULT_PUBLISHABLE_KEY } from '../../client/src/app/backend/defaultSettings';

export const DRIVER_FRAME = 'واجهة المندوب';
export const MANAGER_FRAME = 'لوحة إدارة الشركة';

export function demoAccount(backend: RunningBackend, role: string, index = 0): DemoAccount {
  const found = backend.accounts.filter((candidate) => candidate.role === role)[index];
  if (!found) throw new Error(`the demo data has no ${role} number ${index + 1}`);
  return found;
}

export async function signIn(page: Page, who: DemoAccount, password = who.password): Promise<void> {
  await page.getByLabel('رقم الهاتف أو اسم المستخدم').fill(who.username);
  await page.getByLabel('كلمة المرور', { exact: true }).fill(password);
  await page.getByRole('button', { name: 'تسجيل الدخول' }).click();
}

/** The rows of one table of the page's local database. */
export function localRows(page: Page, table: string): Promise<Record<string, unknown>[]> {
  return page.evaluate(
    (name) =>
      new Promise<Record<string, unknown>[]>((done, fail) => {
        const open = indexedDB.open('ZelvoraV1DB');
        open.onerror = () => fail(new Error('cannot open ZelvoraV1DB'));
        open.onsuccess = () => {
          const read = open.result.transaction(name).objectStore(name).getAll();
          read.onsuccess = () => {
            open.result.close();
            done(read.result as Record<string, unknown>[]);
          };
        };
      }),
    table,
  );
}

/** Writes rows into tables of the page's local database in one transaction. */
export function putLocalRows(page: Page, rows: Record<string, Record<string, unknown>[]>): Promise<void> {
  return page.evaluate(
    (byTable) =>
      new Promise<void>((done, fail) => {
        const open = indexedDB.open('ZelvoraV1DB');
        open.onerror = () => fail(new Error('cannot open ZelvoraV1DB'));
        open.onsuccess = () => {
          const tx = open.result.transaction(Object.keys(byTable), 'readwrite');
          for (const [table, list] of Object.entries(byTable)) {
            for (const row of list) tx.objectStore(table).put(row);
          }
          tx.oncomplete = () => {
            open.result.close();
            done();
          };
          tx.onerror = () => fail(tx.error ?? new Error('write failed'));
        };
      }),
    rows,
  );
}

/** Polls until `probe` answers true, failing after `timeoutMs`. */
export async function eventually(
  probe: () => Promise<boolean>,
  timeoutMs = 15_000,
  what = 'condition',
): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (await probe()) return;
    await new Promise((resolve) => setTimeout(resolve, 150));
  }
  throw new Error(`${what} not reached within ${timeoutMs} ms`);
}

/** Reads backend rows with the page's own session, as the page would. */
export function serverRows(page: Page, table: string, ids: string[]): Promise<Record<string, unknown>[]> {
  return page.evaluate(
    async ({ name, list, key }) => {
      const session = JSON.parse(localStorage.getItem('zv_v1_customer_auth') ?? '{}') as {
        access_token?: string;
      };
      const response = await fetch(
        `http://127.0.0.1:54321/rest/v1/${name}?select=*&id=in.(${list.join(',')})`,
        {
          headers: { apikey: key, authorization: `Bearer ${session.access_token ?? ''}` },
        },
      );
      return (await response.json()) as Record<string, unknown>[];
    },
    { name: table, list: ids, key: DEFAULT_PUBLISHABLE_KEY },
  );
}
