// Measures, in the browser: the first render of the sale screen's product list and each search
// keystroke over 20,000 products, and storing an invoice with 10,000 invoices on the device — each
// beside a baseline of the raw IndexedDB work underneath.
import { createRoot } from 'react-dom/client';
import { db, newId, type Invoice } from '../../src/core/store';
import { AppProvider } from '../../src/app/session/AppProvider';
import { useApp } from '../../src/app/session/AppContext';
import type { AppServices } from '../../src/app/session/services';
import { SESSION_USER_KEY } from '../../src/app/session/storageKeys';
import { windowStorage } from '../../src/app/browserStorage';
import { commitDriverInvoice } from '../../src/core/actions/commitDriverInvoice';
import { PosScreen } from '../../src/workspaces/driver/pos/PosScreen';
import { matchesSearchQuery } from '../../src/map/search';
import { createSyncEngine } from '../../src/core/sync/syncEngine';
import { memoryBackend } from '../../src/core/sync/testing/memoryBackend';
import { COMPANY_ID, DRIVER_ID, seedBenchData } from './benchData';
import '../../src/styles/index.css';

const PRODUCTS = 20_000;
const CUSTOMERS = 5_000;
const INVOICES = 10_000;
const COMMITS = 40;
const RENDERS = 7;
const KEYSTROKES = ['ش', 'شا', 'شاي', 'شاي 1', 'شاي 12', 'س', 'سك', 'سكر'];

type Samples = number[];
const stats = (samples: Samples) => {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? 0;
  return { median: at(0.5), p95: at(0.95), runs: samples.length };
};

function frame(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => resolve()));
}

async function until(check: () => boolean, what: string, limitMs = 30_000): Promise<void> {
  const start = performance.now();
  while (!check()) {
    if (performance.now() - start > limitMs) {
      const rows = [...document.querySelectorAll('ul > li.rounded-2xl')].map((row) => row.textContent ?? '');
      throw new Error(
        `${what}: the screen did not settle (${rows.length} rows; ${rows.slice(0, 3).join(' | ')})`,
      );
    }
    await frame();
  }
}

function benchServices(): AppServices {
  const local = windowStorage('localStorage');
  const session = windowStorage('sessionStorage');
  local?.setItem(SESSION_USER_KEY, DRIVER_ID);
  const offline = memoryBackend({ userId: null, token: null });
  return {
    db,
    auth: {
      setSession: () => Promise.resolve({ error: null }),
      getSession: () => Promise.resolve({ data: { session: null } }),
      signOut: () => Promise.resolve({ error: null }),
      onAuthStateChange: () => ({ data: { subscription: { unsubscribe: () => undefined } } }),
    },
    callEdgeFunction: () => Promise.reject(new Error('offline benchmark')),
    getAccessToken: () => Promise.resolve(null),
    getDeviceId: () => 'bench-device',
    getPlatformKind: () => 'windows_web',
    sync: createSyncEngine({
      db,
      backend: offline.backend,
      now: Date.now,
      isBrowserOnline: () => false,
      readSupportView: () => null,
    }),
    snapshotDelivery: {},
    requestPersistentStorage: () => Promise.resolve(),
    authStorageKey: 'zv_v1_customer_auth',
    local,
    session,
    now: Date.now,
  };
}

function sampleInput(customerId: string) {
  const line = (productId: string, quantity: number) => ({
    id: newId(),
    productId,
    productName: 'x',
    unit: 'carton' as const,
    piecesPerCarton: 12,
    quantity,
    basePieces: quantity * 12,
    officialUnitPriceMinor: 12_000,
    soldUnitPriceMinor: 12_000,
    lineTotalMinor: quantity * 12_000,
    isPriceOverridden: false,
    isBonusFree: false,
  });
  return { customerId, lines: [line('p000001', 2), line('p000002', 1)], returns: [], paidMinor: 5_000 };
}

/** The same writes as the invoice action, straight on IndexedDB. */
function rawCommit(database: IDBDatabase, invoice: Invoice): Promise<void> {
  return new Promise((resolve, reject) => {
    const tables = ['invoices', 'customers', 'products', 'routeVisits', 'meta', 'outbox', 'posDrafts'];
    const tx = database.transaction(tables, 'readwrite');
    tx.objectStore('invoices').put(invoice);
    const customers = tx.objectStore('customers');
    customers.get(invoice.customerId).onsuccess = (event) => {
      const row = (event.target as IDBRequest<Record<string, unknown>>).result;
      customers.put({ ...row, balanceMinor: invoice.newBalanceDueMinor, lastVisitAt: invoice.createdAt });
    };
    const products = tx.objectStore('products');
    for (const line of invoice.lines) {
      products.get(line.productId).onsuccess = (event) => {
        const row = (event.target as IDBRequest<Record<string, number>>).result;
        products.put({
          ...row,
          warehouseBasePieces: Math.max(0, (row.warehouseBasePieces ?? 0) - line.basePieces),
        });
      };
    }
    tx.objectStore('routeVisits').put({
      id: `vis_raw_${invoice.id}`,
      companyId: COMPANY_ID,
      driverId: DRIVER_ID,
    });
    tx.objectStore('meta').put({ key: `next_invoice_number:${COMPANY_ID}`, value: '1' });
    tx.objectStore('outbox').put({
      id: newId(),
      companyId: COMPANY_ID,
      payloadJson: JSON.stringify(invoice),
    });
    tx.objectStore('posDrafts').delete(`${DRIVER_ID}_${invoice.customerId}`);
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error ?? new Error('raw commit failed'));
  });
}

async function benchCommits() {
  const context = {
    db,
    now: Date.now,
    user: (await db.users.get(DRIVER_ID)) ?? null,
    company: (await db.companies.get(COMPANY_ID)) ?? null,
    isOnline: false,
  };
  const ours: Samples = [];
  const raw: Samples = [];
  const database = db.backendDB();
  for (let i = 0; i < COMMITS; i += 1) {
    const customerId = `c${String(i).padStart(6, '0')}`;
    let start = performance.now();
    const invoice = await commitDriverInvoice(context, sampleInput(customerId));
    ours.push(performance.now() - start);
    start = performance.now();
    await rawCommit(database, { ...invoice, id: newId() });
    raw.push(performance.now() - start);
  }
  return { ours: stats(ours), baseline: stats(raw) };
}

/** Reading the whole catalogue from IndexedDB: the floor under the list's first render. */
async function benchRawRead(): Promise<Samples> {
  const samples: Samples = [];
  for (let i = 0; i < RENDERS; i += 1) {
    const start = performance.now();
    await db.products.where('companyId').equals(COMPANY_ID).toArray();
    samples.push(performance.now() - start);
  }
  return samples;
}

function rowCount(root: HTMLElement): number {
  return root.querySelectorAll('ul > li.rounded-2xl').length;
}

/** The list shows at least `count` rows, all of them matches of the query. */
function showsOnly(root: HTMLElement, query: string, count: number): boolean {
  const rows = [...root.querySelectorAll('ul > li.rounded-2xl')];
  return rows.length >= count && rows.every((row) => matchesSearchQuery(row.textContent ?? '', query));
}

async function benchScreen(root: HTMLElement) {
  const renders: Samples = [];
  const keystrokes: Samples = [];
  const plainFilter: Samples = [];
  const services = benchServices();
  const names = (await db.products.toArray()).map((product) => product.name);
  for (let run = 0; run < RENDERS; run += 1) {
    const host = document.createElement('div');
    root.append(host);
    const reactRoot = createRoot(host);
    let mountedAt = 0;
    function Gate() {
      const app = useApp();
      if (!app.ready || !app.activeCompany || !app.effectiveUser) return null;
      if (mountedAt === 0) mountedAt = performance.now();
      return <PosScreen customerId="c000100" onClose={() => undefined} onCommitted={() => undefined} />;
    }
    reactRoot.render(
      <AppProvider services={services}>
        <Gate />
      </AppProvider>,
    );
    await until(() => mountedAt > 0 && rowCount(host) > 0, 'first render');
    renders.push(performance.now() - mountedAt);

    if (run === 0) {
      const search = host.querySelector<HTMLInputElement>('input[placeholder="ابحث عن مادة..."]');
      if (!search) throw new Error('no search box');
      // React tracks the value through the element's own setter; the prototype's one bypasses it.
      const valueSetter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value');
      const setValue = (value: string) => valueSetter?.set?.call(search, value);
      for (const text of KEYSTROKES) {
        // The leading space changes no answer but keeps this count out of the texts the search
        // remembers, so the screen meets the first keystroke cold, as a driver's device does.
        const expected = names.filter((name) => matchesSearchQuery(` ${name}`, text)).length;
        const start = performance.now();
        setValue(text);
        search.dispatchEvent(new Event('input', { bubbles: true }));
        await until(() => showsOnly(host, text, Math.min(expected, 40)), `search ${text}`);
        keystrokes.push(performance.now() - start);
        const filterStart = performance.now();
        names.filter((name) => name.includes(text));
        plainFilter.push(performance.now() - filterStart);
      }
    }
    reactRoot.unmount();
    host.remove();
  }
  return { renders, keystrokes, plainFilter };
}

async function main() {
  const root = document.getElementById('root');
  if (!root) throw new Error('no root');
  await db.delete();
  await db.open();
  await seedBenchData(db, PRODUCTS, CUSTOMERS, INVOICES);
  const rawRead = await benchRawRead();
  const screen = await benchScreen(root);
  const commits = await benchCommits();
  return {
    firstRender: { ours: stats(screen.renders), baseline: stats(rawRead) },
    keystroke: { ours: stats(screen.keystrokes), baseline: stats(screen.plainFilter) },
    commit: commits,
  };
}

const target = window as unknown as { __benchResult?: unknown; __benchError?: string };
main().then(
  (result) => {
    target.__benchResult = result;
  },
  (error: unknown) => {
    target.__benchError = error instanceof Error ? `${error.message}\n${error.stack ?? ''}` : String(error);
  },
);
