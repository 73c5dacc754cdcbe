// What a driver should hold at the end of a business day: cash taken on invoices and vouchers,
// less the day's expenses, per currency. Pounds are whole, dollars are cents.
import {
  big,
  businessDateOf,
  clampSigned,
  isValidDateKey,
  parseBusinessTime,
  type Currency,
  type Expense,
  type Invoice,
  type Settlement,
  type Voucher,
} from '../store';

export interface DayDocuments {
  invoices: Invoice[];
  vouchers: Voucher[];
  expenses: Expense[];
}

export interface DayFigures {
  collectedSyp: number;
  collectedUsdCents: number;
  expensesSyp: number;
  expensesUsdCents: number;
  expectedSyp: number;
  expectedUsdCents: number;
}

interface DatedRecord {
  businessDate?: string;
  createdAt: string;
  status?: string;
}

/** The business day a record belongs to: its own date key, else the day of its creation. */
export function recordBusinessDate(record: DatedRecord): string {
  return isValidDateKey(record.businessDate) ? record.businessDate : businessDateOf(record.createdAt);
}

/**
 * Whether a record counts for day `date`. With a window start (the time of the last settlement
 * that stands), only what came after it counts; a record whose time cannot be read counts.
 */
export function countsForDay(record: DatedRecord, date: string, windowStartMs = 0): boolean {
  if (record.status === 'voided' || recordBusinessDate(record) !== date) return false;
  if (windowStartMs <= 0) return true;
  const created = parseBusinessTime(record.createdAt);
  return !Number.isFinite(created) || created > windowStartMs;
}

/** The driver's own documents of the day: invoices, field vouchers and expenses. */
export function selectDayDocuments(
  all: DayDocuments,
  scope: { companyId: string; driverId: string; date: string; windowStartMs?: number },
): DayDocuments {
  const { companyId, driverId, date, windowStartMs = 0 } = scope;
  const counts = (record: DatedRecord & { companyId: string }) =>
    record.companyId === companyId && countsForDay(record, date, windowStartMs);
  return {
    invoices: all.invoices.filter((invoice) => invoice.driverId === driverId && counts(invoice)),
    vouchers: all.vouchers.filter(
      (voucher) => voucher.collectedByUserId === driverId && voucher.source === 'driver' && counts(voucher),
    ),
    expenses: all.expenses.filter((expense) => expense.driverId === driverId && counts(expense)),
  };
}

function sumIn(currency: Currency, items: { currency: Currency; amount: number }[]): bigint {
  return items.reduce((total, item) => (item.currency === currency ? total + big(item.amount) : total), 0n);
}

export function computeDayFigures(documents: DayDocuments): DayFigures {
  const collected = [
    ...documents.invoices.map((invoice) => ({ currency: invoice.currency, amount: invoice.paidMinor })),
    ...documents.vouchers.map((voucher) => ({ currency: voucher.currency, amount: voucher.amountMinor })),
  ];
  const spent = documents.expenses.map((expense) => ({
    currency: expense.currency,
    amount: expense.amountMinor,
  }));
  const collectedSyp = sumIn('SYP', collected);
  const collectedUsd = sumIn('USD', collected);
  const expensesSyp = sumIn('SYP', spent);
  const expensesUsd = sumIn('USD', spent);
  return {
    collectedSyp: clampSigned(collectedSyp),
    collectedUsdCents: clampSigned(collectedUsd),
    expensesSyp: clampSigned(expensesSyp),
    expensesUsdCents: clampSigned(expensesUsd),
    expectedSyp: clampSigned(collectedSyp - expensesSyp),
    expectedUsdCents: clampSigned(collectedUsd - expensesUsd),
  };
}

export function hasUsdFigures(figures: DayFigures): boolean {
  return figures.collectedUsdCents !== 0 || figures.expensesUsdCents !== 0 || figures.expectedUsdCents !== 0;
}

export function hasDayActivity(figures: DayFigures, documents: DayDocuments): boolean {
  return (
    Object.values(figures).some((value) => value !== 0) ||
    documents.invoices.length + documents.vouchers.length + documents.expenses.length > 0
  );
}

const timeOf = (settlement: Settlement) => {
  const ms = parseBusinessTime(settlement.createdAt);
  return Number.isFinite(ms) ? ms : 0;
};

/**
 * Where a new settlement's window starts: after the latest one that stands (pending or approved).
 * A disputed settlement does not bound it, so a resubmission counts the whole day again.
 */
export function settlementWindowStart(settlements: Settlement[]): number {
  return settlements
    .filter((settlement) => settlement.status !== 'disputed' && settlement.status !== 'superseded')
    .reduce((latest, settlement) => Math.max(latest, timeOf(settlement)), 0);
}

/** The settlement the driver sees for the day: standing ones first, then the newest. */
export function pickTodaySettlement(settlements: Settlement[]): Settlement | null {
  const standing = settlements.filter((settlement) => settlement.status !== 'superseded');
  const pool = standing.length > 0 ? standing : settlements;
  let best: Settlement | null = null;
  for (const settlement of pool) {
    if (
      !best ||
      timeOf(settlement) > timeOf(best) ||
      (timeOf(settlement) === timeOf(best) && settlement.id > best.id)
    ) {
      best = settlement;
    }
  }
  return best;
}

export interface JustSubmitted {
  date: string;
  settlementId: string | null;
  status: string | null;
}

/** Open for a handover with no settlement or one sent back, unless this view just handed over. */
export function isDayOpen(
  settlement: Settlement | null,
  date: string,
  justSubmitted: JustSubmitted | null,
): boolean {
  if (settlement && settlement.status !== 'disputed' && settlement.status !== 'superseded') return false;
  if (!justSubmitted) return true;
  return !(
    justSubmitted.date === date &&
    justSubmitted.settlementId === (settlement?.id ?? null) &&
    justSubmitted.status === (settlement?.status ?? null)
  );
}

/** The day's documents that came after `windowStartMs` (all of them for 0). */
export function documentsAfter(documents: DayDocuments, date: string, windowStartMs: number): DayDocuments {
  if (windowStartMs <= 0) return documents;
  const after = (record: DatedRecord) => countsForDay(record, date, windowStartMs);
  return {
    invoices: documents.invoices.filter(after),
    vouchers: documents.vouchers.filter(after),
    expenses: documents.expenses.filter(after),
  };
}

/**
 * Open again after a handover that stands, for money taken since: a supplementary handover of
 * exactly that remainder, unless this view has just handed it over.
 */
export function isSupplementaryOpen(
  settlement: Settlement | null,
  remainderActive: boolean,
  date: string,
  justSubmitted: JustSubmitted | null,
): boolean {
  if (!settlement || settlement.status === 'disputed' || settlement.status === 'superseded') return false;
  if (!remainderActive) return false;
  return !(
    justSubmitted?.date === date &&
    justSubmitted.settlementId === settlement.id &&
    justSubmitted.status === settlement.status
  );
}

/** The matching handover: what is expected, never below 0. */
export function matchingHandover(figures: DayFigures): { handedSyp: number; handedUsdCents: number } {
  return {
    handedSyp: Math.max(0, figures.expectedSyp),
    handedUsdCents: Math.max(0, figures.expectedUsdCents),
  };
}
