// The workspace data set kept live: one store query per table of the active company, each
// ordered on its own, and today's business date read again every 30 s and on return to the page.
import { useEffect, useMemo, useState } from 'react';
import { useQuery } from '../../../app/query/useQuery';
import { todayBusinessDate } from '../../../core/store';
import {
  companyCustomers,
  companyDamagedItems,
  companyExpenses,
  companyInvoices,
  companyNotifications,
  companyProductGroups,
  companyProducts,
  companyRoutePlanStops,
  companyRouteVisits,
  companySettlements,
  companyShopRequests,
  companyUsers,
  companyVouchers,
} from '../../../core/store/queries';
import { bySortOrder, fieldUsersOf, newestFirst, notificationsFor, type WorkspaceDataSet } from './dataSet';

export const TODAY_REFRESH_MS = 30_000;

const NONE: never[] = [];

export function useTodayStr(now: () => number = Date.now): string {
  const [today, setToday] = useState(() => todayBusinessDate(new Date(now())));
  useEffect(() => {
    const read = () => setToday(todayBusinessDate(new Date(now())));
    const timer = setInterval(read, TODAY_REFRESH_MS);
    const onVisible = () => {
      if (document.visibilityState === 'visible') read();
    };
    document.addEventListener('visibilitychange', onVisible);
    return () => {
      clearInterval(timer);
      document.removeEventListener('visibilitychange', onVisible);
    };
  }, [now]);
  return today;
}

/** The data set, or null while its first reads are under way. */
export function useWorkspaceData(companyId: string, userId: string): WorkspaceDataSet | null {
  const users = useQuery(companyUsers, companyId);
  const customers = useQuery(companyCustomers, companyId);
  const invoices = useQuery(companyInvoices, companyId);
  const vouchers = useQuery(companyVouchers, companyId);
  const expenses = useQuery(companyExpenses, companyId);
  const settlements = useQuery(companySettlements, companyId);
  const shopRequests = useQuery(companyShopRequests, companyId);
  const notifications = useQuery(companyNotifications, companyId);
  const damaged = useQuery(companyDamagedItems, companyId);
  const products = useQuery(companyProducts, companyId);
  const groups = useQuery(companyProductGroups, companyId);
  const planStops = useQuery(companyRoutePlanStops, companyId);
  const visits = useQuery(companyRouteVisits, companyId);
  const todayStr = useTodayStr();

  const orderedCustomers = useMemo(() => bySortOrder(customers ?? NONE), [customers]);
  const orderedInvoices = useMemo(() => newestFirst(invoices ?? NONE), [invoices]);
  const orderedVouchers = useMemo(() => newestFirst(vouchers ?? NONE), [vouchers]);
  const orderedExpenses = useMemo(() => newestFirst(expenses ?? NONE), [expenses]);
  const orderedSettlements = useMemo(() => newestFirst(settlements ?? NONE), [settlements]);
  const orderedRequests = useMemo(() => newestFirst(shopRequests ?? NONE), [shopRequests]);
  const orderedNotifications = useMemo(
    () => newestFirst(notificationsFor(notifications ?? NONE, userId)),
    [notifications, userId],
  );
  const orderedDamaged = useMemo(() => newestFirst(damaged ?? NONE), [damaged]);
  const orderedGroups = useMemo(() => bySortOrder(groups ?? NONE), [groups]);
  const drivers = useMemo(() => (users ?? NONE).filter((user) => user.role === 'driver'), [users]);
  const fieldUsers = useMemo(
    () =>
      fieldUsersOf(users ?? NONE, {
        invoices: invoices ?? NONE,
        expenses: expenses ?? NONE,
        routeVisits: visits ?? NONE,
        routePlanStops: planStops ?? NONE,
        settlements: settlements ?? NONE,
        damagedQuarantine: damaged ?? NONE,
        vouchers: vouchers ?? NONE,
        customers: customers ?? NONE,
      }),
    [users, invoices, expenses, visits, planStops, settlements, damaged, vouchers, customers],
  );

  const answers: unknown[] = [users, customers, invoices, vouchers, expenses, settlements, shopRequests];
  answers.push(notifications, damaged, products, groups, planStops, visits);
  const loading = answers.some((answer) => answer === undefined);

  return useMemo(
    () =>
      loading
        ? null
        : {
            drivers,
            fieldUsers,
            users: users ?? NONE,
            customers: orderedCustomers,
            invoices: orderedInvoices,
            vouchers: orderedVouchers,
            expenses: orderedExpenses,
            settlements: orderedSettlements,
            shopRequests: orderedRequests,
            notifications: orderedNotifications,
            damagedQuarantine: orderedDamaged,
            products: products ?? NONE,
            routePlanStops: planStops ?? NONE,
            routeVisits: visits ?? NONE,
            productGroups: orderedGroups,
            todayStr,
          },
    [
      loading,
      drivers,
      fieldUsers,
      users,
      orderedCustomers,
      orderedInvoices,
      orderedVouchers,
      orderedExpenses,
      orderedSettlements,
      orderedRequests,
      orderedNotifications,
      orderedDamaged,
      products,
      planStops,
      visits,
      orderedGroups,
      todayStr,
    ],
  );
}
