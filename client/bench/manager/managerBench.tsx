// Measures, in the browser, the manager's workspace over 50,000 invoices and 20,000 products: the
// first render of the invoice log and of the catalogue, one keystroke of each search, opening the
// command bar with a query, and the rebuild of the data set after one pulled invoice — each beside
// a plain Array.filter over the same records.
import { liveQuery } from 'dexie';
import { createRoot } from 'react-dom/client';
import { db, type Invoice } from '../../src/core/store';
import { AppProvider } from '../../src/app/session/AppProvider';
import type { AppServices } from '../../src/app/session/services';
import { SESSION_USER_KEY } from '../../src/app/session/storageKeys';
import { windowStorage } from '../../src/app/browserStorage';
import { RootRoutes } from '../../src/app/routing/RootRoutes';
import { createSyncEngine } from '../../src/core/sync/syncEngine';
import { memoryBackend } from '../../src/core/sync/testing/memoryBackend';
import { fieldUsersOf, newestFirst, type WorkspaceDataSet } from '../../src/workspaces/manager/data/dataSet';
import { filterInvoices, NO_FILTERS } from '../../src/workspaces/manager/invoices/invoiceRules';
import { INVOICE_ROWS } from '../../src/workspaces/manager/invoices/InvoiceLog';
import { filterProducts, ALL } from '../../src/workspaces/manager/catalog/catalogList';
import { ROWS_PER_PAGE } from '../../src/workspaces/manager/catalog/CatalogWorkspace';
import { buildCommandItems, rankCommandItems } from '../../src/workspaces/manager/shell/commandItems';
import type { Company, Product } from '../../src/core/store';
import { benchInvoice, COMPANY_ID, MANAGER_ID, seedBenchData } from './benchData';
import '../../src/styles/index.css';
import '../../src/ui/ui.css';

const PRODUCTS = 20_000;
const CUSTOMERS = 5_000;
const INVOICES = 50_000;
const RENDERS = Number(new URLSearchParams(location.search).get('renders') ?? 7);
const REBUILDS = 15;
const INVOICE_KEYS = ['ب', 'بق', 'بقا', 'بقال', 'بقالية', 'بقالية 12', '#1234', '4321', 'سامر', 'قنوات'];
const PRODUCT_KEYS = ['ش', 'شا', 'شاي', 'شاي 1', 'شاي 12', 'س', 'سك', 'سكر', 'SK-77'];
const COMMAND_QUERIES = ['زيت 12', 'بقالية 42', 'فاتورة 1500', 'سامر', 'سعر الصرف'];

type Samples = number[];
const stats = (samples: Samples) => {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? 0;
  return { median: at(0.5), p95: at(0.95), runs: samples.length };
};

const frame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

async function until(check: () => boolean, what: string, limitMs = 60_000): Promise<void> {
  const start = performance.now();
  while (!check()) {
    if (performance.now() - start > limitMs) throw new Error(`${what}: the screen did not settle`);
    await frame();
  }
}

function benchServices(): AppServices {
  const local = windowStorage('localStorage');
  const session = windowStorage('sessionStorage');
  local?.setItem(SESSION_USER_KEY, MANAGER_ID);
  // The checklist would stand in for the dashboard of a company without documents.
  local?.setItem(`zv_day1_dismissed_${COMPANY_ID}`, '1');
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

const valueSetter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value');
function typeInto(input: HTMLInputElement, text: string) {
  // React tracks the value through the element's own setter; the prototype's one bypasses it.
  valueSetter?.set?.call(input, text);
  input.dispatchEvent(new Event('input', { bubbles: true }));
}

function button(root: HTMLElement, text: string, selector = 'button'): HTMLElement {
  const found = [...root.querySelectorAll<HTMLElement>(selector)].find(
    (element) => element.textContent?.trim() === text,
  );
  if (!found) throw new Error(`no button ${text}`);
  return found;
}

const invoiceRows = (root: HTMLElement) => [...root.querySelectorAll('ul[aria-label="الفواتير"] > li')];
const productRows = (root: HTMLElement) => [...root.querySelectorAll('ul[aria-label="المواد"] > li')];

/**
 * What the screen must show for a query, worked out on copies whose texts end in an invisible
 * mark: the same answers, but texts the search has not seen, so the screen meets each query cold.
 */
const MARK = '\u200B';
const marked = (text: string) => `${text}${MARK}`;

interface Expected {
  first: string;
  count: number;
}

function settled(rows: Element[], expected: Expected): boolean {
  return (
    rows.length === expected.count &&
    (expected.count === 0 || rows[0]?.textContent?.includes(expected.first) === true)
  );
}

async function mountShell(root: HTMLElement) {
  const host = document.createElement('div');
  root.append(host);
  const reactRoot = createRoot(host);
  const start = performance.now();
  reactRoot.render(
    <AppProvider services={benchServices()}>
      <RootRoutes />
    </AppProvider>,
  );
  await until(() => host.textContent?.includes('أحدث الفواتير') === true, 'the dashboard');
  return { host, reactRoot, coldStart: performance.now() - start };
}

async function openInvoiceLog(host: HTMLElement) {
  button(host, 'المالية').click();
  await until(() => host.querySelector('[role="tab"]') !== null, 'the finance tabs');
  const start = performance.now();
  button(host, 'سجل الفواتير', '[role="tab"]').click();
  await until(() => invoiceRows(host).length > 0, 'the invoice log');
  return performance.now() - start;
}

async function openCatalogue(host: HTMLElement) {
  const start = performance.now();
  button(host, 'المواد').click();
  await until(() => productRows(host).length > 0, 'the catalogue');
  return performance.now() - start;
}

async function keystrokes(
  host: HTMLElement,
  placeholder: string,
  queries: readonly string[],
  rows: (root: HTMLElement) => Element[],
  expected: (query: string) => Expected,
  baseline: (query: string) => unknown,
) {
  const input = host.querySelector<HTMLInputElement>(`input[placeholder="${placeholder}"]`);
  if (!input) throw new Error(`no search box ${placeholder}`);
  const ours: Samples = [];
  const plain: Samples = [];
  for (const query of queries) {
    const answer = expected(query);
    const start = performance.now();
    typeInto(input, query);
    await until(() => settled(rows(host), answer), `search ${query}`);
    ours.push(performance.now() - start);
    const filterStart = performance.now();
    baseline(query);
    plain.push(performance.now() - filterStart);
  }
  typeInto(input, '');
  return { ours: stats(ours), baseline: stats(plain) };
}

async function commandBar(titles: readonly string[], expected: (query: string) => string) {
  const ours: Samples = [];
  const plain: Samples = [];
  for (const query of COMMAND_QUERIES) {
    const first = expected(query);
    const start = performance.now();
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'k', ctrlKey: true, bubbles: true }));
    await until(() => document.querySelector('input[role="combobox"]') !== null, 'the command bar');
    const box = document.querySelector<HTMLInputElement>('input[role="combobox"]')!;
    typeInto(box, query);
    await until(
      () =>
        document.querySelector('[role="option"]')?.textContent?.includes(first) === true &&
        box.value === query,
      `command ${query}`,
    );
    ours.push(performance.now() - start);
    const filterStart = performance.now();
    titles.filter((title) => title.includes(query));
    plain.push(performance.now() - filterStart);
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'k', ctrlKey: true, bubbles: true }));
    await until(() => document.querySelector('input[role="combobox"]') === null, 'the bar closed');
  }
  return { ours: stats(ours), baseline: stats(plain) };
}

/** A pulled invoice lands in the store; the log shows it at the top once the data set is rebuilt. */
async function rebuilds(host: HTMLElement, invoices: Invoice[]) {
  const full: Samples = [];
  const ordering: Samples = [];
  const plain: Samples = [];
  for (let i = 0; i < REBUILDS; i += 1) {
    const pulled = benchInvoice(INVOICES + i, CUSTOMERS, Date.now());
    const number = `#${pulled.invoiceNumber}`;
    const start = performance.now();
    await db.invoices.put(pulled);
    await until(() => invoiceRows(host)[0]?.textContent?.includes(number) === true, 'the pulled invoice');
    full.push(performance.now() - start);
    invoices.push(pulled);

    let at = performance.now();
    newestFirst(invoices);
    ordering.push(performance.now() - at);
    at = performance.now();
    invoices.filter((invoice) => invoice.status === 'posted');
    plain.push(performance.now() - at);
  }
  return {
    full: { ours: stats(full), baseline: stats(plain) },
    ordering: { ours: stats(ordering), baseline: stats(plain) },
  };
}

/** The store's share of that path: a live query of the table alone, with no screen mounted. */
async function liveAnswers(invoices: Invoice[]) {
  const answered: Samples = [];
  const plain: Samples = [];
  let resolveAnswer: (() => void) | null = null;
  let seen = 0;
  const subscription = liveQuery(() => db.invoices.where('companyId').equals(COMPANY_ID).toArray()).subscribe(
    () => {
      seen += 1;
      resolveAnswer?.();
    },
  );
  await until(() => seen > 0, 'the live query');
  for (let i = 0; i < REBUILDS; i += 1) {
    const pulled = benchInvoice(INVOICES + REBUILDS + i, CUSTOMERS, Date.now());
    const answer = new Promise<void>((resolve) => (resolveAnswer = resolve));
    const start = performance.now();
    await db.invoices.put(pulled);
    await answer;
    answered.push(performance.now() - start);
    invoices.push(pulled);
    const at = performance.now();
    invoices.filter((invoice) => invoice.status === 'posted');
    plain.push(performance.now() - at);
  }
  subscription.unsubscribe();
  return { ours: stats(answered), baseline: stats(plain) };
}

async function main() {
  const root = document.getElementById('root');
  if (!root) throw new Error('no root');
  await db.delete();
  await db.open();
  await seedBenchData(db, PRODUCTS, CUSTOMERS, INVOICES);
  const invoices = await db.invoices.toArray();
  const products = await db.products.toArray();
  const customers = await db.customers.toArray();

  const coldStarts: Samples = [];
  const logRenders: Samples = [];
  const catalogueRenders: Samples = [];
  const logFilters: Samples = [];
  const catalogueFilters: Samples = [];
  let invoiceSearch;
  let productSearch;
  let command;
  let rebuild;
  let live;
  for (let run = 0; run < RENDERS; run += 1) {
    const { host, reactRoot, coldStart } = await mountShell(root);
    coldStarts.push(coldStart);
    logRenders.push(await openInvoiceLog(host));
    let at = performance.now();
    invoices.filter((invoice) => invoice.status !== 'voided');
    logFilters.push(performance.now() - at);
    if (run === 0) {
      const shadow = newestFirst(invoices).map((invoice) => ({
        ...invoice,
        customerName: marked(invoice.customerName),
        driverName: marked(invoice.driverName),
        customerArea: marked(invoice.customerArea),
        invoiceCode: marked(invoice.invoiceCode ?? ''),
      }));
      invoiceSearch = await keystrokes(
        host,
        'ابحث برقم الفاتورة، الزبون، المنطقة أو المندوب...',
        INVOICE_KEYS,
        invoiceRows,
        (query) => {
          const found = filterInvoices(shadow, { ...NO_FILTERS, query });
          return { first: `#${found[0]?.invoiceNumber ?? ''}`, count: Math.min(found.length, INVOICE_ROWS) };
        },
        (query) => invoices.filter((invoice) => invoice.customerName.includes(query)),
      );
      rebuild = await rebuilds(host, invoices);
    }
    catalogueRenders.push(await openCatalogue(host));
    at = performance.now();
    products.filter((product) => product.isActive);
    catalogueFilters.push(performance.now() - at);
    if (run === 0) {
      const groups = await db.productGroups.toArray();
      const shadowProducts: Product[] = products.map((product) => ({
        ...product,
        name: marked(product.name),
        sku: marked(product.sku ?? ''),
      }));
      productSearch = await keystrokes(
        host,
        'ابحث باسم المادة أو الرمز...',
        PRODUCT_KEYS,
        productRows,
        (query) => {
          const found = filterProducts(shadowProducts, groups, { query, group: ALL, mode: 'all' });
          return {
            first: found[0]?.name.replace(MARK, '') ?? '',
            count: Math.min(found.length, ROWS_PER_PAGE),
          };
        },
        (query) => products.filter((product) => product.name.includes(query)),
      );
      const titles = [
        ...customers.map((c) => c.name),
        ...invoices.slice(0, 300).map((i) => i.customerName),
        ...products.map((p) => p.name),
      ];
      const company = (await db.companies.get(COMPANY_ID)) as Company;
      const users = await db.users.toArray();
      const data: WorkspaceDataSet = {
        drivers: users.filter((user) => user.role === 'driver'),
        fieldUsers: fieldUsersOf(users, {
          invoices,
          expenses: [],
          routeVisits: [],
          routePlanStops: [],
          settlements: [],
          damagedQuarantine: [],
          vouchers: [],
          customers,
        }),
        users,
        customers: customers.map((customer) => ({ ...customer, name: marked(customer.name) })),
        invoices: newestFirst(invoices).map((invoice) => ({
          ...invoice,
          customerName: marked(invoice.customerName),
        })),
        vouchers: [],
        expenses: [],
        settlements: [],
        shopRequests: [],
        notifications: [],
        damagedQuarantine: [],
        products: shadowProducts,
        routePlanStops: [],
        routeVisits: [],
        productGroups: groups,
        todayStr: '',
      };
      const items = buildCommandItems(data, company, Date.now());
      command = await commandBar(titles, (query) =>
        (rankCommandItems(items, query)[0]?.title ?? '').replace(MARK, ''),
      );
    }
    reactRoot.unmount();
    host.remove();
    if (run === 0) live = await liveAnswers(invoices);
  }
  return {
    coldStart: { ours: stats(coldStarts), baseline: stats(logFilters) },
    logRender: { ours: stats(logRenders), baseline: stats(logFilters) },
    invoiceSearch,
    catalogueRender: { ours: stats(catalogueRenders), baseline: stats(catalogueFilters) },
    productSearch,
    command,
    rebuild: rebuild && live ? { ...rebuild, answered: live } : undefined,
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
