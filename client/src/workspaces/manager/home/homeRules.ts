// The figures of the home workspace: the first-run checklist, today's money, how far the drivers
// are through today's stops, the seven-day trend and the decisions waiting for the manager.
import {
  addDaysToDateKey,
  businessDateOf,
  weekdayIndex,
  weekdayKey,
  type Company,
  type Currency,
  type Invoice,
  type User,
} from '../../../core/store';
import { isValidCoordinate } from '../../../core/rules/coordinates';
import type { WorkspaceDataSet } from '../data/dataSet';
import { isUserOnline } from '../shared/onlineState';
import { isLowStock } from '../shared/stockRules';
import { companyRate } from '../catalog/productForm';

export interface ChecklistInput {
  data: WorkspaceDataSet;
  /** A rate confirmed on this browser, now or before. */
  rateConfirmed: boolean;
  dismissed: boolean;
}

export interface ChecklistState {
  show: boolean;
  done: [boolean, boolean, boolean, boolean];
  activeProducts: number;
  activeDrivers: number;
  plannedShops: number;
}

/** Active customers with a valid position that stand in a weekly plan or have visit days. */
export function plannedShopCount(data: WorkspaceDataSet): number {
  const planned = new Set(data.routePlanStops.map((stop) => stop.customerId));
  return data.customers.filter(
    (customer) =>
      customer.isActive &&
      isValidCoordinate(customer.lat, customer.lng) &&
      (planned.has(customer.id) || customer.visitDays.length > 0),
  ).length;
}

export function checklistState({ data, rateConfirmed, dismissed }: ChecklistInput): ChecklistState {
  const activeProducts = data.products.filter((product) => product.isActive).length;
  const activeDrivers = data.drivers.filter((driver) => driver.isActive).length;
  const plannedShops = plannedShopCount(data);
  const done: ChecklistState['done'] = [
    rateConfirmed || data.invoices.length > 0,
    activeProducts > 0,
    activeDrivers > 0,
    plannedShops > 0,
  ];
  const notStarted = data.invoices.length === 0 && data.vouchers.length === 0;
  const show = !dismissed && notStarted && !(done[1] && done[2] && done[3]);
  return { show, done, activeProducts, activeDrivers, plannedShops };
}

export interface TwoCurrencies {
  syp: number;
  usd: number;
}

const isToday = (record: { businessDate?: string; createdAt: string }, today: string) =>
  (record.businessDate || businessDateOf(record.createdAt)) === today;

function add(total: TwoCurrencies, currency: Currency, amount: number): void {
  if (currency === 'USD') total.usd += amount;
  else total.syp += amount;
}

export interface TodayFigures {
  sales: TwoCurrencies;
  invoiceCount: number;
  cash: TwoCurrencies;
  expenses: TwoCurrencies;
  expenseCount: number;
  voucherCount: number;
  overrideCount: number;
}

/** Today's posted invoices, vouchers and expenses. */
export function todayFigures(data: WorkspaceDataSet): TodayFigures {
  const today = data.todayStr;
  const sales = { syp: 0, usd: 0 };
  const cash = { syp: 0, usd: 0 };
  const expenses = { syp: 0, usd: 0 };
  let invoiceCount = 0;
  let overrideCount = 0;
  for (const invoice of data.invoices) {
    if (invoice.status !== 'posted' || !isToday(invoice, today)) continue;
    invoiceCount += 1;
    if (invoice.hasPriceOverride) overrideCount += 1;
    add(sales, invoice.currency, invoice.netTotalMinor);
    add(cash, invoice.currency, invoice.paidMinor);
  }
  let voucherCount = 0;
  for (const voucher of data.vouchers) {
    if (voucher.status !== 'posted' || !isToday(voucher, today)) continue;
    voucherCount += 1;
    add(cash, voucher.currency, voucher.amountMinor);
  }
  let expenseCount = 0;
  for (const expense of data.expenses) {
    if (expense.status !== 'posted' || !isToday(expense, today)) continue;
    expenseCount += 1;
    add(expenses, expense.currency, expense.amountMinor);
  }
  cash.syp -= expenses.syp;
  cash.usd -= expenses.usd;
  return { sales, invoiceCount, cash, expenses, expenseCount, voucherCount, overrideCount };
}

/** Which currency a figure leads with, and whether the other follows beneath it. */
export function figureCurrencies(
  figure: TwoCurrencies,
  defaultCurrency: Currency,
): { main: Currency; other: Currency | null } {
  const main: Currency =
    defaultCurrency === 'SYP' && figure.syp === 0 && figure.usd !== 0 ? 'USD' : defaultCurrency;
  const other: Currency = main === 'USD' ? 'SYP' : 'USD';
  return { main, other: (other === 'USD' ? figure.usd : figure.syp) !== 0 ? other : null };
}

export interface RouteAdherence {
  online: number;
  activeDrivers: number;
  completed: number;
  planned: number;
  percent: number;
}

export function routeAdherence(data: WorkspaceDataSet, nowMs: number): RouteAdherence {
  const today = data.todayStr;
  const dayIndex = weekdayIndex(today);
  const dayKey = weekdayKey(dayIndex);
  const activeCustomers = new Map(data.customers.filter((c) => c.isActive).map((c) => [c.id, c]));
  const todaysInvoices = data.invoices.filter(
    (invoice) => invoice.status === 'posted' && isToday(invoice, today),
  );
  const todaysVisits = data.routeVisits.filter((visit) => visit.dateStr === today);
  const hasFieldDay = (user: User) =>
    data.routePlanStops.some(
      (stop) =>
        stop.driverId === user.id && stop.weekday === dayIndex && activeCustomers.has(stop.customerId),
    ) ||
    todaysVisits.some((visit) => visit.driverId === user.id && visit.outcome !== 'pending') ||
    todaysInvoices.some((invoice) => invoice.driverId === user.id);
  const activeDrivers = data.drivers.filter((driver) => driver.isActive);
  const managers = data.users.filter((user) => user.role === 'manager' && user.isActive && hasFieldDay(user));
  let planned = 0;
  let completed = 0;
  for (const user of [...activeDrivers, ...managers]) {
    const stops = data.routePlanStops.filter((stop) => stop.driverId === user.id);
    let plannedSet: Set<string>;
    if (stops.length > 0) {
      plannedSet = new Set(
        stops
          .filter((stop) => stop.weekday === dayIndex && activeCustomers.has(stop.customerId))
          .map((stop) => stop.customerId),
      );
    } else {
      const assigned = [...activeCustomers.values()].filter(
        (customer) => customer.assignedDriverId === user.id,
      );
      const anyDays = assigned.some((customer) => customer.visitDays.length > 0);
      plannedSet = new Set(
        assigned
          .filter((customer) => !anyDays || customer.visitDays.includes(dayKey))
          .map((customer) => customer.id),
      );
    }
    const done = new Set([
      ...todaysVisits
        .filter((visit) => visit.driverId === user.id && visit.outcome !== 'pending')
        .map((visit) => visit.customerId),
      ...todaysInvoices
        .filter((invoice) => invoice.driverId === user.id)
        .map((invoice) => invoice.customerId),
    ]);
    planned += Math.max(plannedSet.size, done.size);
    completed += done.size;
  }
  const percent = planned === 0 ? 0 : Math.min(100, Math.round((completed / planned) * 100));
  return {
    online: activeDrivers.filter((driver) => isUserOnline(driver, nowMs)).length,
    activeDrivers: activeDrivers.length,
    completed,
    planned,
    percent,
  };
}

/** An invoice's value in pounds and in cents, from its stored equivalents where it has them. */
export function invoiceValue(invoice: Invoice, company: Company | null): TwoCurrencies {
  const rate = invoice.exchangeRateAtSale > 0 ? invoice.exchangeRateAtSale : companyRate(company);
  const net = invoice.netTotalMinor;
  const syp =
    invoice.equivalentSyp !== 0
      ? invoice.equivalentSyp
      : invoice.currency === 'SYP'
        ? net
        : Math.round((net / 100) * rate);
  const usd =
    invoice.equivalentUsdCents !== 0
      ? invoice.equivalentUsdCents
      : invoice.currency === 'USD'
        ? net
        : Math.round((net / rate) * 100);
  return { syp, usd };
}

export interface TrendDay {
  date: string;
  label: string;
  count: number;
  value: TwoCurrencies;
}

/** Today − 6 … today. */
export function sevenDayTrend(data: WorkspaceDataSet, company: Company | null): TrendDay[] {
  const days = Array.from({ length: 7 }, (_, index) => addDaysToDateKey(data.todayStr, index - 6));
  const byDate = new Map(days.map((date) => [date, { count: 0, value: { syp: 0, usd: 0 } }]));
  for (const invoice of data.invoices) {
    if (invoice.status !== 'posted') continue;
    const day = byDate.get(invoice.businessDate || businessDateOf(invoice.createdAt));
    if (!day) continue;
    const value = invoiceValue(invoice, company);
    day.count += 1;
    day.value.syp += value.syp;
    day.value.usd += value.usd;
  }
  return days.map((date) => ({
    date,
    label: date === data.todayStr ? 'اليوم' : date.slice(5),
    ...byDate.get(date)!,
  }));
}

/** Bar heights in percent: scaled to the largest day, at least 12 % with a value, 4 % without. */
export function trendHeights(values: readonly number[]): number[] {
  const largest = Math.max(1, ...values);
  return values.map((value) => (value > 0 ? Math.max(12, Math.round((value / largest) * 100)) : 4));
}

export interface PendingDecisions {
  settlements: number;
  shopRequests: number;
  overrides: number;
  lowStock: number;
}

export function pendingDecisions(data: WorkspaceDataSet): PendingDecisions {
  return {
    settlements: data.settlements.filter((item) => item.status === 'pending_manager').length,
    shopRequests: data.shopRequests.filter((item) => item.status === 'pending').length,
    overrides: todayFigures(data).overrideCount,
    lowStock: data.products.filter(isLowStock).length,
  };
}
