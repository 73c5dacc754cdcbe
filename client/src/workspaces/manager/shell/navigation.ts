// The one navigation operation of the workspace: a target (a workspace or one of its sub-tabs)
// and options that open a record, preset a filter or search, or open a new-record dialog. Each
// opening carries a fresh sequence number, so asking for the same record twice opens it again.

export type WorkspaceId = 'home' | 'field' | 'customers' | 'finance' | 'catalog' | 'settings';
export type FieldTab = 'fleet' | 'planning' | 'drivers';
export type FinanceTab = 'accounting' | 'invoices';
export type NavTarget = WorkspaceId | FieldTab | FinanceTab;
export type InvoiceQuickFilter = 'all' | 'unpaid' | 'override' | 'voided' | 'today';

export interface Opening {
  id: string;
  seq: number;
}

export interface NavOptions {
  inspectCustomerId?: string;
  inspectInvoiceId?: string;
  inspectDriverId?: string;
  inspectRequestId?: string;
  invoiceQuickFilter?: InvoiceQuickFilter;
  openAddProduct?: boolean;
  openCreateDriver?: boolean;
  openAddCustomer?: boolean;
  searchQuery?: string;
}

export interface NavState {
  workspace: WorkspaceId;
  fieldTab: FieldTab;
  financeTab: FinanceTab;
  customer: Opening | null;
  invoice: Opening | null;
  driver: Opening | null;
  request: Opening | null;
  invoiceQuickFilter: InvoiceQuickFilter;
  openAddProductSeq: number;
  openCreateDriverSeq: number;
  openAddCustomerSeq: number;
  searchQuery: string;
  /** The last sequence number handed out. */
  seq: number;
  /** Counts navigations: a screen takes its initial search and filter again on each one. */
  visit: number;
  /**
   * What the latest navigation asked to open. A screen mounted by that navigation opens it at
   * once; one mounted later by a plain navigation does not open an old request again.
   */
  asked: readonly Request[];
}

export type Request =
  'customer' | 'invoice' | 'driver' | 'request' | 'addProduct' | 'createDriver' | 'addCustomer';

/** The counter a screen has already seen when it mounts: one less when this navigation asked. */
export function seenOnMount(state: NavState, request: Request, counter: number): number {
  return state.asked.includes(request) ? counter - 1 : counter;
}

export const INITIAL_NAV: NavState = {
  workspace: 'home',
  fieldTab: 'fleet',
  financeTab: 'accounting',
  customer: null,
  invoice: null,
  driver: null,
  request: null,
  invoiceQuickFilter: 'all',
  openAddProductSeq: 0,
  openCreateDriverSeq: 0,
  openAddCustomerSeq: 0,
  searchQuery: '',
  seq: 0,
  visit: 0,
  asked: [],
};

const FIELD_TABS: readonly string[] = ['fleet', 'planning', 'drivers'];
const FINANCE_TABS: readonly string[] = ['accounting', 'invoices'];

function placeOf(
  target: NavTarget,
  subTab: string | undefined,
  state: NavState,
): Pick<NavState, 'workspace' | 'fieldTab' | 'financeTab'> {
  const { fieldTab, financeTab } = state;
  if (FIELD_TABS.includes(target)) return { workspace: 'field', fieldTab: target as FieldTab, financeTab };
  if (FINANCE_TABS.includes(target))
    return { workspace: 'finance', fieldTab, financeTab: target as FinanceTab };
  if (target === 'field' && subTab !== undefined && FIELD_TABS.includes(subTab)) {
    return { workspace: 'field', fieldTab: subTab as FieldTab, financeTab };
  }
  if (target === 'finance' && subTab !== undefined && FINANCE_TABS.includes(subTab)) {
    return { workspace: 'finance', fieldTab, financeTab: subTab as FinanceTab };
  }
  return { workspace: target as WorkspaceId, fieldTab, financeTab };
}

/** The state after navigating; `options` may be the name of a sub-tab instead. */
export function navigate(state: NavState, target: NavTarget, options: NavOptions | string = {}): NavState {
  const subTab = typeof options === 'string' ? options : undefined;
  const given: NavOptions = typeof options === 'string' ? {} : options;
  let seq = state.seq;
  const open = (id: string | undefined, previous: Opening | null): Opening | null => {
    if (id === undefined) return previous;
    if (id === '') return null;
    seq += 1;
    return { id, seq };
  };
  const counter = (asked: boolean | undefined, value: number) => (asked === true ? value + 1 : value);
  const toInvoices = target === 'invoices' || target === 'finance';

  const customer = open(given.inspectCustomerId, state.customer);
  const driver = open(given.inspectDriverId, state.driver);
  const request = open(given.inspectRequestId, state.request);
  const invoice = toInvoices ? open(given.inspectInvoiceId, state.invoice) : null;
  return {
    ...placeOf(target, subTab, state),
    customer,
    invoice,
    driver,
    request,
    invoiceQuickFilter: given.invoiceQuickFilter ?? (toInvoices ? 'all' : state.invoiceQuickFilter),
    openAddProductSeq: counter(given.openAddProduct, state.openAddProductSeq),
    openCreateDriverSeq: counter(given.openCreateDriver, state.openCreateDriverSeq),
    openAddCustomerSeq: counter(given.openAddCustomer, state.openAddCustomerSeq),
    searchQuery: given.searchQuery ?? '',
    seq,
    visit: state.visit + 1,
    asked: [
      ...(given.inspectCustomerId ? (['customer'] as const) : []),
      ...(toInvoices && given.inspectInvoiceId ? (['invoice'] as const) : []),
      ...(given.inspectDriverId ? (['driver'] as const) : []),
      ...(given.inspectRequestId ? (['request'] as const) : []),
      ...(given.openAddProduct ? (['addProduct'] as const) : []),
      ...(given.openCreateDriver ? (['createDriver'] as const) : []),
      ...(given.openAddCustomer ? (['addCustomer'] as const) : []),
    ],
  };
}

export type Navigate = (target: NavTarget, options?: NavOptions | string) => void;
