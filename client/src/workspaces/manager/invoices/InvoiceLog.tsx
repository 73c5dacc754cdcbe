// The invoice log: quick and advanced filters, search, the list beside the selected invoice on
// wide screens (a dialog on narrow ones), and the CSV export of what is shown.
import { Download, FileSearch, Filter, Search } from 'lucide-react';
import { useMemo, useState } from 'react';
import { SyncBadge } from '../../../app/sync/SyncBadge';
import type { Company, Invoice } from '../../../core/store';
import { Badge, Button, DateTimeText, EmptyState, Modal, MoneyText, RateText } from '../../../ui';
import type { WorkspaceDataSet } from '../data/dataSet';
import { downloadCsv } from '../exports/download';
import { invoiceLogCsv, invoiceLogFileName } from '../exports/invoiceLogCsv';
import type { InvoiceQuickFilter, Opening } from '../shell/navigation';
import { isolatedNumber } from './CorrectionDialogs';
import { InvoiceDetail } from './InvoiceDetail';
import {
  advancedFilterCount,
  exportedInvoices,
  filterInvoices,
  initialFilters,
  NO_FILTERS,
  revealInvoice,
  saleRates,
  type InvoiceFilters,
  type QuickFilter,
} from './invoiceRules';

const QUICK: [QuickFilter, string][] = [
  ['all', 'الكل'],
  ['unpaid', 'غير مسددة'],
  ['override', 'تعديل سعر'],
  ['voided', 'ملغاة'],
];

/** Rows shown at once; more follow on request, so 50,000 invoices render in a moment. */
export const INVOICE_ROWS = 80;

export interface InvoiceLogProps {
  data: WorkspaceDataSet;
  company: Company;
  wide: boolean;
  /** An invoice to open; a new sequence number opens it again. */
  inspect: Opening | null;
  initialQuickFilter: InvoiceQuickFilter;
  initialSearch: string;
  visit: number;
  /** The opening already handled when the log mounted. */
  seenInspectSeq: number;
}

export function InvoiceLog({
  data,
  company,
  wide,
  inspect,
  initialQuickFilter,
  initialSearch,
  visit,
  seenInspectSeq,
}: InvoiceLogProps) {
  const [filters, setFilters] = useState<InvoiceFilters>(() =>
    initialFilters(initialQuickFilter, data.todayStr, initialSearch),
  );
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [narrowOpen, setNarrowOpen] = useState(false);
  const [panelOpen, setPanelOpen] = useState(false);
  const [limit, setLimit] = useState(INVOICE_ROWS);
  const [seenVisit, setSeenVisit] = useState(visit);
  const [seenOpening, setSeenOpening] = useState(seenInspectSeq);
  // Each navigation brings its own quick filter and search.
  let current = filters;
  if (visit !== seenVisit) {
    setSeenVisit(visit);
    current = initialFilters(initialQuickFilter, data.todayStr, initialSearch);
    setFilters(current);
  }
  // An invoice asked for by the shell is shown whatever the filters said; it may arrive later.
  const asked = inspect ? data.invoices.find((invoice) => invoice.id === inspect.id) : undefined;
  if (inspect && asked && inspect.seq !== seenOpening) {
    setSeenOpening(inspect.seq);
    setFilters(revealInvoice(current, asked));
    setSelectedId(asked.id);
    if (!wide) setNarrowOpen(true);
  }

  const filtered = useMemo(() => filterInvoices(data.invoices, filters), [data.invoices, filters]);
  const rates = useMemo(() => saleRates(data.invoices), [data.invoices]);
  const exported = useMemo(() => exportedInvoices(filtered, filters.quick), [filtered, filters.quick]);
  const customers = useMemo(
    () => new Map(data.customers.map((customer) => [customer.id, customer])),
    [data.customers],
  );
  const selected = filtered.find((invoice) => invoice.id === selectedId) ?? filtered[0];
  const advanced = advancedFilterCount(filters);
  const set = (patch: Partial<InvoiceFilters>) => {
    setFilters((previous) => ({ ...previous, ...patch }));
    setLimit(INVOICE_ROWS);
  };
  const pick = (invoice: Invoice) => {
    setSelectedId(invoice.id);
    if (!wide) setNarrowOpen(true);
  };
  const field = 'min-h-11 rounded-xl border border-border-hairline bg-bg-surface px-3 text-sm';

  return (
    <section aria-label="سجل الفواتير" className="flex flex-col gap-3">
      <div className="flex flex-wrap items-center gap-2">
        <div
          role="radiogroup"
          aria-label="الفلتر السريع"
          className="flex gap-1 overflow-x-auto rounded-2xl bg-bg-subtle p-1"
        >
          {QUICK.map(([value, label]) => (
            <button
              key={value}
              type="button"
              role="radio"
              aria-checked={filters.quick === value}
              onClick={() => set({ quick: value })}
              className={`min-h-11 shrink-0 rounded-xl px-4 text-sm font-bold ${
                filters.quick === value ? 'bg-bg-surface text-brand-deep shadow-sm' : 'text-ink-muted'
              }`}
            >
              {label}
            </button>
          ))}
        </div>
        <label className="flex min-h-11 min-w-56 flex-1 items-center gap-2 rounded-xl border border-border-hairline bg-bg-surface px-3">
          <Search className="h-4 w-4 text-ink-muted" aria-hidden="true" />
          <input
            type="search"
            aria-label="ابحث برقم الفاتورة، الزبون، المنطقة أو المندوب..."
            placeholder="ابحث برقم الفاتورة، الزبون، المنطقة أو المندوب..."
            value={filters.query}
            onChange={(event) => set({ query: event.target.value })}
            className="min-h-11 w-full bg-transparent text-sm outline-none"
          />
        </label>
        <Button variant="secondary" aria-expanded={panelOpen} onClick={() => setPanelOpen((open) => !open)}>
          <Filter className="h-4 w-4" aria-hidden="true" />
          تصفية وتصدير
          {advanced > 0 ? (
            <Badge tone="brand">
              <span className="zv-num">{advanced}</span>
            </Badge>
          ) : null}
        </Button>
      </div>
      {panelOpen ? (
        <fieldset className="flex flex-col gap-3 rounded-2xl border border-border-hairline bg-bg-surface p-3">
          <legend className="px-1 text-sm font-extrabold">تصفية متقدمة وتصدير السجل</legend>
          <div className="flex flex-wrap gap-2">
            <select
              aria-label="تصفية حسب المندوب"
              className={field}
              value={filters.driverId}
              onChange={(event) => set({ driverId: event.target.value })}
            >
              <option value="">كل المندوبين</option>
              {data.fieldUsers.map((user) => (
                <option key={user.id} value={user.id}>
                  {user.role === 'manager' ? `${user.fullName} (الإدارة)` : user.fullName}
                </option>
              ))}
            </select>
            {data.invoices.length > 0 ? (
              <select
                aria-label="سعر الصرف"
                className={field}
                value={filters.rate}
                onChange={(event) => set({ rate: Number(event.target.value) })}
              >
                <option value={0}>كل أسعار الصرف</option>
                {rates.map((rate) => (
                  <option key={rate} value={rate}>{`1$ = ${rate.toLocaleString('en-US')} ل.س`}</option>
                ))}
              </select>
            ) : null}
          </div>
          <div className="flex flex-wrap items-center gap-2">
            <span className="text-sm font-bold">الفترة الزمنية</span>
            <input
              type="date"
              aria-label="من"
              className={field}
              value={filters.from}
              onChange={(event) => set({ from: event.target.value })}
            />
            <input
              type="date"
              aria-label="إلى"
              className={field}
              value={filters.to}
              onChange={(event) => set({ to: event.target.value })}
            />
            <Button
              size="sm"
              variant="secondary"
              onClick={() => set({ from: data.todayStr, to: data.todayStr })}
            >
              اليوم
            </Button>
            <Button size="sm" variant="ghost" onClick={() => set({ from: '', to: '' })}>
              الكل
            </Button>
          </div>
          <div className="flex flex-wrap gap-2">
            <Button
              size="sm"
              variant="ghost"
              onClick={() => set({ driverId: NO_FILTERS.driverId, rate: 0, from: '', to: '' })}
            >
              إعادة ضبط الفلاتر المتقدمة
            </Button>
            <Button
              size="sm"
              disabled={exported.length === 0}
              onClick={() => downloadCsv(invoiceLogCsv(exported), invoiceLogFileName(data.todayStr))}
            >
              <Download className="h-4 w-4" aria-hidden="true" />
              تصدير النتائج إلى CSV (<span className="zv-num">{exported.length}</span>)
            </Button>
          </div>
        </fieldset>
      ) : null}
      {filtered.length === 0 ? (
        <EmptyState
          icon={<FileSearch className="h-6 w-6" aria-hidden="true" />}
          title="لا توجد فواتير مطابقة"
          description="غيّر الفلتر السريع أو نص البحث لعرض الفواتير."
        />
      ) : (
        <div
          className={
            wide ? 'grid grid-cols-[minmax(0,2fr)_minmax(0,3fr)] items-start gap-4' : 'flex flex-col'
          }
        >
          <div className="flex flex-col gap-2">
            <ul
              aria-label="الفواتير"
              className="flex flex-col divide-y divide-border-hairline rounded-2xl border border-border-hairline bg-bg-surface"
            >
              {filtered.slice(0, limit).map((invoice) => (
                <InvoiceRow
                  key={invoice.id}
                  invoice={invoice}
                  company={company}
                  selected={wide && invoice.id === selected?.id}
                  onPick={() => pick(invoice)}
                />
              ))}
            </ul>
            {filtered.length > limit ? (
              <Button variant="ghost" onClick={() => setLimit((value) => value + INVOICE_ROWS * 4)}>
                عرض المزيد (<span className="zv-num">{filtered.length - limit}</span>)
              </Button>
            ) : null}
          </div>
          {wide && selected ? (
            <div className="sticky top-20 rounded-3xl border border-border-hairline bg-bg-surface p-4">
              <InvoiceDetail
                key={selected.id}
                invoice={selected}
                company={company}
                customer={customers.get(selected.customerId)}
              />
            </div>
          ) : null}
        </div>
      )}
      {!wide && narrowOpen && selected ? (
        <Modal title={`تفاصيل فاتورة ${isolatedNumber(selected)}`} onClose={() => setNarrowOpen(false)}>
          <InvoiceDetail invoice={selected} company={company} customer={customers.get(selected.customerId)} />
        </Modal>
      ) : null}
    </section>
  );
}

function InvoiceRow({
  invoice,
  company,
  selected,
  onPick,
}: {
  invoice: Invoice;
  company: Company;
  selected: boolean;
  onPick: () => void;
}) {
  const voided = invoice.status === 'voided';
  return (
    <li>
      <button
        type="button"
        aria-current={selected ? 'true' : undefined}
        onClick={onPick}
        className={`flex min-h-14 w-full flex-wrap items-center gap-x-3 gap-y-1 px-3 py-2 text-start ${
          selected ? 'bg-brand-soft' : 'hover:bg-bg-subtle'
        }`}
      >
        <span className="min-w-0 flex-1">
          <span className="flex flex-wrap items-center gap-1.5 text-sm font-extrabold">
            {invoice.customerName}
            <span className="zv-num text-xs text-ink-muted" dir="ltr">
              #{invoice.invoiceNumber}
            </span>
            {voided ? <Badge tone="danger">ملغاة</Badge> : null}
            {!voided && invoice.hasPriceOverride ? <Badge tone="warn">تعديل سعر</Badge> : null}
            {invoice.syncState === 'synced' ? null : <SyncBadge syncState={invoice.syncState} compact />}
          </span>
          <span className="flex flex-wrap items-center gap-1.5 text-xs text-ink-muted">
            {invoice.driverName} · <DateTimeText iso={invoice.createdAt} />
            {invoice.exchangeRateAtSale !== company.activeExchangeRate ? (
              <>
                {' · '}
                <RateText sypPerUsd={invoice.exchangeRateAtSale} />
              </>
            ) : null}
          </span>
        </span>
        <span className="flex flex-col items-end">
          <span className="text-sm font-extrabold">
            <MoneyText value={invoice.netTotalMinor} cur={invoice.currency} />
          </span>
          {!voided && invoice.paidMinor < invoice.netTotalMinor ? (
            <span className="text-xs text-ink-muted">
              الدفعة: <MoneyText value={invoice.paidMinor} cur={invoice.currency} />
            </span>
          ) : null}
        </span>
      </button>
    </li>
  );
}
