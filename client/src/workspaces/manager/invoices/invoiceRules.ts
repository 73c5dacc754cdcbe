// The invoice log's filters and search, how opening a given invoice relaxes them, and when an
// invoice may be corrected.
import { businessDateOf, type Invoice } from '../../../core/store';
import { queryMatcher } from '../../../map/search';
import { toLatinDigits } from '../../../core/rules/typedText';
import type { InvoiceQuickFilter } from '../shell/navigation';

export type QuickFilter = Exclude<InvoiceQuickFilter, 'today'>;

export interface InvoiceFilters {
  quick: QuickFilter;
  query: string;
  driverId: string;
  /** 0: every rate. */
  rate: number;
  from: string;
  to: string;
}

export const NO_FILTERS: InvoiceFilters = {
  quick: 'all',
  query: '',
  driverId: '',
  rate: 0,
  from: '',
  to: '',
};

/** The filters a quick filter from the shell starts with; "today" is a period, not a choice. */
export function initialFilters(quick: InvoiceQuickFilter, today: string, query: string): InvoiceFilters {
  return quick === 'today'
    ? { ...NO_FILTERS, query: query, from: today, to: today }
    : { ...NO_FILTERS, quick, query };
}

export function passesQuick(invoice: Invoice, quick: QuickFilter): boolean {
  const posted = invoice.status !== 'voided';
  if (quick === 'unpaid') return posted && invoice.paidMinor < invoice.netTotalMinor;
  if (quick === 'override') return posted && invoice.hasPriceOverride;
  if (quick === 'voided') return !posted;
  return true;
}

function periodOf(from: string, to: string): [string, string] {
  const start = from || '2000-01-01';
  const end = to || '2099-12-31';
  return start > end ? [end, start] : [start, end];
}

export function invoiceDate(invoice: Invoice): string {
  return businessDateOf(invoice.businessDate || invoice.createdAt);
}

function inPeriod(invoice: Invoice, from: string, to: string): boolean {
  if (from === '' && to === '') return true;
  const [start, end] = periodOf(from, to);
  const date = invoiceDate(invoice);
  return date >= start && date <= end;
}

const ARABIC = /[\u0600-\u06FF]/;
const LATIN_OR_DIGIT = /[a-z0-9\u0660-\u0669\u06F0-\u06F9]/i;

/**
 * The texts the search looks in. The number is matched without a leading "#", and typed digits
 * must occur in it as typed: the word search forgives one slip, which would make 1002 find 1001.
 * Names, drivers and areas repeat across thousands of invoices, so each distinct text is tested
 * once per search; a code in Latin letters and digits cannot meet a query without any.
 */
function searchTest(query: string): (invoice: Invoice) => boolean {
  const matches = queryMatcher(query);
  const answers = new Map<string, boolean>();
  const test = (text: string) => {
    let answer = answers.get(text);
    if (answer === undefined) {
      answer = matches(text);
      answers.set(text, answer);
    }
    return answer;
  };
  const number = toLatinDigits(query.trim().replace(/^#/, '')).replace(/\s+/g, '');
  const numberMatches = /^\d+$/.test(number) ? (text: string) => text.includes(number) : queryMatcher(number);
  const codesMayMatch = LATIN_OR_DIGIT.test(query);
  return (invoice) =>
    test(invoice.customerName) ||
    test(invoice.driverName) ||
    test(invoice.customerArea) ||
    (invoice.invoiceCode !== undefined &&
      (codesMayMatch || ARABIC.test(invoice.invoiceCode)) &&
      matches(invoice.invoiceCode)) ||
    (number !== '' && numberMatches(String(invoice.invoiceNumber)));
}

export function matchesInvoiceSearch(invoice: Invoice, query: string): boolean {
  return query.trim() === '' || searchTest(query)(invoice);
}

export function filterInvoices(invoices: readonly Invoice[], filters: InvoiceFilters): Invoice[] {
  const searched = filters.query.trim() === '' ? () => true : searchTest(filters.query);
  return invoices.filter(
    (invoice) =>
      passesQuick(invoice, filters.quick) &&
      (filters.driverId === '' || invoice.driverId === filters.driverId) &&
      (filters.rate === 0 || invoice.exchangeRateAtSale === filters.rate) &&
      inPeriod(invoice, filters.from, filters.to) &&
      searched(invoice),
  );
}

export function advancedFilterCount(filters: InvoiceFilters): number {
  return [filters.driverId !== '', filters.rate !== 0, filters.from !== '' || filters.to !== ''].filter(
    Boolean,
  ).length;
}

/** The distinct sale rates of the company's invoices, highest first. */
export function saleRates(invoices: readonly Invoice[]): number[] {
  return [...new Set(invoices.map((invoice) => invoice.exchangeRateAtSale).filter((rate) => rate > 0))].sort(
    (a, b) => b - a,
  );
}

/** The filters with whatever would hide this invoice relaxed. */
export function revealInvoice(filters: InvoiceFilters, invoice: Invoice): InvoiceFilters {
  const quick: QuickFilter =
    invoice.status === 'voided' ? 'voided' : passesQuick(invoice, filters.quick) ? filters.quick : 'all';
  const outside = !inPeriod(invoice, filters.from, filters.to);
  return {
    quick,
    query: matchesInvoiceSearch(invoice, filters.query) ? filters.query : '',
    driverId: '',
    rate: 0,
    from: outside ? '' : filters.from,
    to: outside ? '' : filters.to,
  };
}

/** What the CSV export takes: voided invoices only under "voided", never otherwise. */
export function exportedInvoices(filtered: readonly Invoice[], quick: QuickFilter): Invoice[] {
  return filtered.filter((invoice) => (quick === 'voided') === (invoice.status === 'voided'));
}

export const correctionTexts = {
  notSyncedTip: 'تعديل أو إلغاء الفاتورة متاح فور اكتمال مزامنتها مع السحابة',
  offlineTip: 'يتطلب تعديل أو إلغاء الفاتورة اتصالاً بالإنترنت لتوثيق سجل التدقيق السحابي',
  notSyncedNotice: 'تعديل أو إلغاء الفاتورة متاح فور اكتمال مزامنتها مع السحابة.',
  offlineNotice: 'التعديل والإلغاء معطّلان مؤقتاً أثناء العمل دون إنترنت حفاظاً على سجل التدقيق.',
} as const;

export type Correctability = { allowed: true } | { allowed: false; tooltip: string; notice: string };

/** Corrections are made on the server, so the invoice must be there and the device online. */
export function correctability(invoice: Invoice, isOnline: boolean): Correctability {
  if (!isOnline)
    return { allowed: false, tooltip: correctionTexts.offlineTip, notice: correctionTexts.offlineNotice };
  if (invoice.syncState !== 'synced') {
    return { allowed: false, tooltip: correctionTexts.notSyncedTip, notice: correctionTexts.notSyncedNotice };
  }
  return { allowed: true };
}

export interface AmendPreview {
  dueFrom: number;
  dueTo: number;
  balanceFrom: number;
  balanceTo: number;
}

export function amendPreview(
  invoice: Invoice,
  newPaidMinor: number,
  customerBalance: number | null,
): AmendPreview {
  const balanceFrom = customerBalance ?? invoice.newBalanceDueMinor;
  return {
    dueFrom: invoice.newBalanceDueMinor,
    dueTo: invoice.totalBalanceBeforePaymentMinor - newPaidMinor,
    balanceFrom,
    balanceTo: balanceFrom - (newPaidMinor - invoice.paidMinor),
  };
}

export const MIN_REASON_LENGTH = 3;

export function reasonIsClear(reason: string): boolean {
  return reason.trim().length >= MIN_REASON_LENGTH;
}
