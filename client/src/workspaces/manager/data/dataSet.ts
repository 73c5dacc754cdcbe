// The workspace data set: every screen of the manager reads the active company's records from
// here, in the orders the screens expect. Each member is ordered on its own, so a change to one
// table orders that table again and no other.
import {
  parseBusinessTime,
  type AppNotification,
  type Customer,
  type DamagedItem,
  type Expense,
  type Invoice,
  type Product,
  type ProductGroup,
  type RoutePlanStop,
  type RouteVisit,
  type Settlement,
  type ShopRequest,
  type User,
  type Voucher,
} from '../../../core/store';
import { isValidCoordinate } from '../../../core/rules/coordinates';

export interface WorkspaceDataSet {
  drivers: User[];
  fieldUsers: User[];
  /** Every user of the company, for names and the signed-in manager. */
  users: User[];
  customers: Customer[];
  invoices: Invoice[];
  vouchers: Voucher[];
  expenses: Expense[];
  settlements: Settlement[];
  shopRequests: ShopRequest[];
  notifications: AppNotification[];
  damagedQuarantine: DamagedItem[];
  products: Product[];
  routePlanStops: RoutePlanStop[];
  routeVisits: RouteVisit[];
  productGroups: ProductGroup[];
  todayStr: string;
}

// Creation times are read again on every rebuild; the texts themselves rarely change.
const TIME_CACHE_LIMIT = 250_000;
const times = new Map<string, number>();

/** Milliseconds of a creation time, or NaN when it cannot be read. */
export function creationTime(text: unknown): number {
  if (typeof text !== 'string') return Number.NaN;
  let ms = times.get(text);
  if (ms === undefined) {
    if (times.size >= TIME_CACHE_LIMIT) times.clear();
    ms = parseBusinessTime(text);
    times.set(text, ms);
  }
  return ms;
}

interface Dated {
  id: string;
  createdAt?: string;
}

const descendingText = (a: string, b: string) => (a < b ? 1 : a > b ? -1 : 0);

/**
 * Newest first: by creation time, larger first; records with a readable time before those
 * without; then by the creation text, then by id, both descending. The input is not changed.
 */
export function newestFirst<T extends Dated>(records: readonly T[]): T[] {
  const keyed = records.map((record) => ({ record, time: creationTime(record.createdAt) }));
  keyed.sort((a, b) => {
    const aReadable = !Number.isNaN(a.time);
    const bReadable = !Number.isNaN(b.time);
    if (aReadable !== bReadable) return aReadable ? -1 : 1;
    if (aReadable && a.time !== b.time) return b.time - a.time;
    return (
      descendingText(a.record.createdAt ?? '', b.record.createdAt ?? '') ||
      descendingText(a.record.id, b.record.id)
    );
  });
  return keyed.map((entry) => entry.record);
}

export function bySortOrder<T extends { sortOrder: number }>(records: readonly T[]): T[] {
  return [...records].sort((a, b) => a.sortOrder - b.sortOrder);
}

export interface FieldActivity {
  invoices: readonly Invoice[];
  expenses: readonly Expense[];
  routeVisits: readonly RouteVisit[];
  routePlanStops: readonly RoutePlanStop[];
  settlements: readonly Settlement[];
  damagedQuarantine: readonly DamagedItem[];
  vouchers: readonly Voucher[];
  customers: readonly Customer[];
}

/** Ids of the users who appear in the company's field records. */
function fieldUserIds(activity: FieldActivity): Set<string> {
  const ids = new Set<string>();
  for (const list of [activity.invoices, activity.expenses, activity.routeVisits, activity.routePlanStops]) {
    for (const record of list) ids.add(record.driverId);
  }
  for (const record of activity.settlements) ids.add(record.driverId);
  for (const record of activity.damagedQuarantine) ids.add(record.driverId);
  for (const voucher of activity.vouchers)
    if (voucher.source === 'driver') ids.add(voucher.collectedByUserId);
  for (const customer of activity.customers)
    if (customer.assignedDriverId !== '') ids.add(customer.assignedDriverId);
  return ids;
}

/** The drivers, then the managers who take part in field work. */
export function fieldUsersOf(users: readonly User[], activity: FieldActivity): User[] {
  const drivers = users.filter((user) => user.role === 'driver');
  const inField = fieldUserIds(activity);
  const managers = users.filter(
    (user) =>
      user.role === 'manager' &&
      (inField.has(user.id) ||
        (user.isActive && ((user.lastGpsAt ?? '') !== '' || isValidCoordinate(user.lastLat, user.lastLng)))),
  );
  return [...drivers, ...managers];
}

/** The notifications meant for this user: addressed to them or to the whole company. */
export function notificationsFor(
  notifications: readonly AppNotification[],
  userId: string,
): AppNotification[] {
  return notifications.filter((item) => item.recipientUserId === null || item.recipientUserId === userId);
}
