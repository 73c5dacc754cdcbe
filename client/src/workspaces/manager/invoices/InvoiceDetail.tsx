// One invoice in full: its figures, lines, returns, note and correction history, with the
// customer's receipt and, for a posted invoice, the two corrections.
import { useState, type ReactNode } from 'react';
import { InvoiceReceipt } from '../../../app/receipt/InvoiceReceipt';
import { useApp } from '../../../app/session/AppContext';
import { SyncBadge } from '../../../app/sync/SyncBadge';
import type { Company, Customer, Invoice } from '../../../core/store';
import { Badge, Button, DateTimeText, MoneyText, QuantityText, RateText } from '../../../ui';
import { TextWithFigures } from '../shared/TextWithFigures';
import { AmendDialog, isolatedNumber, VoidDialog } from './CorrectionDialogs';
import { correctability } from './invoiceRules';

type Open = 'receipt' | 'amend' | 'void' | null;

function Figure({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex flex-col gap-0.5 rounded-2xl bg-bg-subtle p-3">
      <dt className="text-[11px] font-bold text-ink-muted">{label}</dt>
      <dd className="text-sm font-extrabold whitespace-nowrap">{children}</dd>
    </div>
  );
}

function historyLine(entry: Record<string, unknown>, invoice: Invoice) {
  const text = (key: string) => {
    const value = entry[key];
    return typeof value === 'string' ? value : '';
  };
  const amount = (key: string) => {
    const value = entry[key];
    return typeof value === 'number' ? value : 0;
  };
  return (
    <>
      {text('amended_by_name')} (<DateTimeText iso={text('amended_at')} />
      ): {text('reason')} — الدفعة من <MoneyText value={amount('old_paid_minor')} cur={invoice.currency} />{' '}
      إلى <MoneyText value={amount('new_paid_minor')} cur={invoice.currency} />
    </>
  );
}

export function InvoiceDetail({
  invoice,
  company,
  customer,
}: {
  invoice: Invoice;
  company: Company;
  customer: Customer | undefined;
}) {
  const { isOnline } = useApp();
  const [open, setOpen] = useState<Open>(null);
  const cur = invoice.currency;
  const voided = invoice.status === 'voided';
  const state = correctability(invoice, isOnline);
  const history = invoice.amendmentHistory ?? [];
  return (
    <article aria-label={`فاتورة #${invoice.invoiceNumber}`} className="flex flex-col gap-3">
      <header className="flex flex-wrap items-center gap-2">
        <h3 className="text-lg font-extrabold">
          فاتورة{' '}
          <span className="zv-num" dir="ltr">
            #{invoice.invoiceNumber}
          </span>
          {invoice.invoiceCode ? (
            <span className="text-sm text-ink-muted">
              {' '}
              (
              <span className="zv-num" dir="ltr">
                {invoice.invoiceCode}
              </span>
              )
            </span>
          ) : null}
        </h3>
        {invoice.syncState === 'synced' ? null : <SyncBadge syncState={invoice.syncState} />}
        {voided ? <Badge tone="danger">فاتورة ملغاة</Badge> : null}
      </header>
      <p className="text-sm">
        <span className="font-bold">اسم الزبون:</span> {invoice.customerName} ·{' '}
        <span className="font-bold">المندوب:</span> {invoice.driverName} ·{' '}
        <DateTimeText iso={invoice.createdAt} />
      </p>
      <dl className="grid grid-cols-2 gap-2">
        <Figure label="صافي الفاتورة">
          <MoneyText value={invoice.netTotalMinor} cur={cur} />
        </Figure>
        <Figure label="الدفعة">
          <MoneyText value={invoice.paidMinor} cur={cur} />
        </Figure>
        <Figure label="الرصيد المستحق">
          <MoneyText value={invoice.newBalanceDueMinor} cur={cur} />
        </Figure>
        <Figure label="سعر الصرف المباع به">
          <RateText sypPerUsd={invoice.exchangeRateAtSale} />
        </Figure>
      </dl>
      <dl className="grid gap-1 text-sm">
        <div className="flex justify-between gap-2">
          <dt>المبيعات:</dt>
          <dd>
            <MoneyText value={invoice.grossSalesMinor} cur={cur} />
          </dd>
        </div>
        {invoice.returnsTotalMinor > 0 ? (
          <div className="flex justify-between gap-2">
            <dt>المرتجعات:</dt>
            <dd>
              <MoneyText value={-invoice.returnsTotalMinor} cur={cur} />
            </dd>
          </div>
        ) : null}
        <div className="flex justify-between gap-2">
          <dt>الرصيد السابق:</dt>
          <dd>
            <MoneyText value={invoice.previousBalanceMinor} cur={cur} />
          </dd>
        </div>
        <div className="flex justify-between gap-2">
          <dt>الرصيد الإجمالي:</dt>
          <dd>
            <MoneyText value={invoice.totalBalanceBeforePaymentMinor} cur={cur} />
          </dd>
        </div>
        {invoice.splitPaidOtherCurrencyMinor ? (
          <div className="flex justify-between gap-2">
            <dt>دفعة مقابلة:</dt>
            <dd>
              <MoneyText value={invoice.splitPaidOtherCurrencyMinor} cur={cur === 'USD' ? 'SYP' : 'USD'} />
            </dd>
          </div>
        ) : null}
      </dl>
      <ul className="flex flex-col divide-y divide-border-hairline rounded-2xl border border-border-hairline">
        {invoice.lines.map((line) => (
          <li key={line.id} className="flex flex-wrap items-center gap-x-3 gap-y-1 px-3 py-2 text-sm">
            <span className="min-w-0 basis-full font-bold sm:basis-0 sm:flex-1">{line.productName}</span>
            <QuantityText unit={line.unit} quantity={line.quantity} quantityMilli={line.quantityMilli} />
            {line.isBonusFree ? (
              <Badge tone="brand">مجاناً</Badge>
            ) : (
              <>
                <span className="text-ink-muted">
                  × <MoneyText value={line.soldUnitPriceMinor} cur={cur} />
                </span>
                <span className="font-extrabold">
                  <MoneyText value={line.lineTotalMinor} cur={cur} />
                </span>
              </>
            )}
            {line.isPriceOverridden ? (
              <span className="w-full text-xs text-warn">
                السعر الرسمي: <MoneyText value={line.officialUnitPriceMinor} cur={cur} />
                {line.overrideReason ? ` (${line.overrideReason})` : ''}
              </span>
            ) : null}
          </li>
        ))}
        {invoice.returns.map((line) => (
          <li key={line.id} className="flex flex-wrap items-center gap-x-3 px-3 py-2 text-sm">
            <span className="min-w-0 basis-full font-bold sm:basis-0 sm:flex-1">
              مر.مبيعات: {line.productName} ({line.condition === 'damaged' ? 'تالف' : 'سليم'})
            </span>
            <QuantityText unit={line.unit} quantity={line.quantity} quantityMilli={line.quantityMilli} />
            <span className="font-extrabold">
              <MoneyText value={-line.lineTotalMinor} cur={cur} />
            </span>
          </li>
        ))}
      </ul>
      {invoice.notes ? (
        <p className="text-sm">
          <span className="font-bold">ملاحظة الفاتورة:</span> <TextWithFigures text={invoice.notes} />
        </p>
      ) : null}
      {history.length > 0 ? (
        <details className="rounded-2xl border border-border-hairline">
          <summary className="flex min-h-11 cursor-pointer items-center px-3 text-sm font-bold">
            سجل التعديلات الإدارية (<span className="zv-num">{history.length}</span>)
          </summary>
          <ul className="flex flex-col gap-1 px-3 pb-3 text-xs">
            {history.map((entry, index) => (
              <li key={index}>{historyLine(entry, invoice)}</li>
            ))}
          </ul>
        </details>
      ) : null}
      {voided ? (
        <p className="rounded-xl bg-danger-soft p-3 text-sm font-bold text-danger">
          سبب الإلغاء: {invoice.voidReason || 'إلغاء إداري'}
        </p>
      ) : null}
      {!voided && !state.allowed ? (
        <p role="status" className="rounded-xl bg-warn-soft p-3 text-xs font-bold text-warn">
          {state.notice}
        </p>
      ) : null}
      <div className="flex flex-wrap gap-2">
        <Button variant="secondary" onClick={() => setOpen('receipt')}>
          إيصال الزبون
        </Button>
        {voided ? null : (
          <>
            <Button
              variant="outline"
              disabled={!state.allowed}
              title={state.allowed ? undefined : state.tooltip}
              onClick={() => setOpen('amend')}
            >
              تعديل
            </Button>
            <Button
              variant="danger"
              disabled={!state.allowed}
              title={state.allowed ? undefined : state.tooltip}
              onClick={() => setOpen('void')}
            >
              إلغاء الفاتورة
            </Button>
          </>
        )}
      </div>
      {open === 'receipt' ? (
        <InvoiceReceipt
          invoice={invoice}
          company={company}
          customerPhone={customer?.phone ?? ''}
          title={`إيصال الزبون — فاتورة ${isolatedNumber(invoice)}`}
          subtitle="نسخة الزبون الرسمية المفلترة (بدون أي بيانات إدارية داخلية)"
          onClose={() => setOpen(null)}
        />
      ) : null}
      {open === 'amend' ? (
        <AmendDialog invoice={invoice} customer={customer} onClose={() => setOpen(null)} />
      ) : null}
      {open === 'void' ? <VoidDialog invoice={invoice} onClose={() => setOpen(null)} /> : null}
    </article>
  );
}
