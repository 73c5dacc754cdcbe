// The backend tables a pull reads, in request order, with how each is read.
export const CURSORED_TABLES = [
  'product_groups',
  'products',
  'customers',
  'route_visits',
  'invoices',
  'payment_vouchers',
  'driver_expenses',
  'driver_settlements',
  'shop_requests',
] as const;

export type CursoredTable = (typeof CURSORED_TABLES)[number];

export const NOT_DELETED_TABLES: ReadonlySet<string> = new Set(['product_groups', 'products', 'customers']);

export const INVOICE_COLUMNS = '*, invoice_lines(*), invoice_returns(*)';
export const DAMAGED_ITEMS_LIMIT = 300;
export const NOTIFICATIONS_LIMIT = 80;
export const PRUNE_INTERVAL_MS = 60_000;
