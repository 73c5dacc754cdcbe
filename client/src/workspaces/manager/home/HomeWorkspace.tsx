// The home workspace: the first-run checklist for a company that has not started, otherwise the
// day at a glance. Every element leads into the screen that handles it.
import { CheckCircle2, ChevronLeft, Circle, FileText, Gauge, Wallet } from 'lucide-react';
import { useEffect, useMemo, useState, type ReactNode } from 'react';
import { readKey, windowStorage, writeKey } from '../../../app/browserStorage';
import { SyncBadge } from '../../../app/sync/SyncBadge';
import { formatBusinessDateTime, type Company, type Currency } from '../../../core/store';
import { Badge, Button, DateTimeText, MoneyText, RateText } from '../../../ui';
import type { WorkspaceDataSet } from '../data/dataSet';
import type { NavOptions, NavTarget } from '../shell/navigation';
import { checklistDismissedKey, fxConfirmedKey } from '../shell/workspaces';
import { companyRate } from '../catalog/productForm';
import {
  checklistState,
  figureCurrencies,
  pendingDecisions,
  routeAdherence,
  sevenDayTrend,
  todayFigures,
  trendHeights,
  type TwoCurrencies,
} from './homeRules';
import { TrendChart } from './TrendChart';

type Navigate = (target: NavTarget, options?: NavOptions | string) => void;

const ONLINE_REFRESH_MS = 30_000;

export interface HomeProps {
  data: WorkspaceDataSet;
  company: Company;
  navigate: Navigate;
  openRate: () => void;
  /** Grows with each rate confirmed while the workspace is open. */
  rateConfirmations: number;
}

export function HomeWorkspace(props: HomeProps) {
  const { data, company, rateConfirmations } = props;
  const storage = windowStorage('localStorage');
  const [dismissed, setDismissed] = useState(
    () => readKey(storage, checklistDismissedKey(company.id)) === '1',
  );
  const rateConfirmed = rateConfirmations > 0 || readKey(storage, fxConfirmedKey(company.id)) === '1';
  const checklist = checklistState({ data, rateConfirmed, dismissed });
  if (checklist.show) {
    return (
      <FirstRunChecklist
        {...props}
        state={checklist}
        onSkip={() => {
          writeKey(storage, checklistDismissedKey(company.id), '1');
          setDismissed(true);
        }}
      />
    );
  }
  return <Dashboard {...props} />;
}

function FirstRunChecklist({
  company,
  navigate,
  openRate,
  state,
  onSkip,
}: HomeProps & { state: ReturnType<typeof checklistState>; onSkip: () => void }) {
  const doneCount = state.done.filter(Boolean).length;
  const steps: { title: string; subtitle: ReactNode; action: string; run: () => void }[] = [
    {
      title: '1. اعتماد سعر الصرف',
      subtitle: (
        <>
          السعر الحالي: <RateText sypPerUsd={companyRate(company)} />
        </>
      ),
      action: 'مراجعة واعتماد',
      run: openRate,
    },
    {
      title: '2. إضافة المواد',
      subtitle:
        state.activeProducts > 0 ? (
          <>
            تمت إضافة <span className="zv-num">{state.activeProducts}</span> مادة نشطة
          </>
        ) : (
          'أضف أصناف المستودع بالكرتونة أو القطعة أو الكيلو'
        ),
      action: state.activeProducts > 0 ? 'إدارة المواد' : 'إضافة مادة',
      run: () => navigate('catalog', state.activeProducts > 0 ? {} : { openAddProduct: true }),
    },
    {
      title: '3. إنشاء حساب مندوب',
      subtitle:
        state.activeDrivers > 0 ? (
          <>
            <span className="zv-num">{state.activeDrivers}</span> مندوب نشط جاهز للعمل
          </>
        ) : (
          'أنشئ بيانات دخول المندوب لهاتفه الأندرويد'
        ),
      action: state.activeDrivers > 0 ? 'حسابات المندوبين' : 'إضافة مندوب',
      run: () => navigate('drivers', state.activeDrivers > 0 ? {} : { openCreateDriver: true }),
    },
    {
      title: '4. تثبيت المحلات وجدولة خط السير',
      subtitle:
        state.plannedShops > 0 ? (
          <>
            <span className="zv-num">{state.plannedShops}</span> محل مثبّت ومجدول على الخطوط
          </>
        ) : (
          'ثبّت مواقع المحلات بالدبوس الذكي ووزّعها على أيام الأسبوع'
        ),
      action: 'فتح الخريطة والجدولة',
      run: () => navigate('planning'),
    },
  ];
  return (
    <section aria-labelledby="zv-checklist-title" className="mx-auto flex w-full max-w-3xl flex-col gap-4">
      <div className="flex flex-col gap-2 rounded-3xl bg-obsidian p-5 text-white">
        <h2 id="zv-checklist-title" className="text-xl font-extrabold">
          تجهيز {company.name || 'الشركة'} للانطلاق الميداني
        </h2>
        <p className="text-sm opacity-85">
          أكمل الخطوات الأربع التالية لبدء التوزيع وإصدار الفواتير الفورية من الميدان
        </p>
        <p className="text-sm font-extrabold" data-testid="checklist-progress">
          <span className="zv-num" dir="ltr">
            {doneCount} / 4
          </span>{' '}
          مكتمل
        </p>
      </div>
      <ol className="flex flex-col gap-2">
        {steps.map((step, index) => {
          const done = state.done[index] === true;
          return (
            <li
              key={step.title}
              aria-label={step.title}
              data-done={done}
              className="flex flex-wrap items-center gap-3 rounded-2xl border border-border-hairline bg-bg-surface p-4"
            >
              {done ? (
                <CheckCircle2 className="h-6 w-6 shrink-0 text-brand" aria-label="مكتمل" />
              ) : (
                <Circle className="h-6 w-6 shrink-0 text-ink-muted" aria-label="غير مكتمل" />
              )}
              <div className="min-w-0 flex-1">
                <p className="font-extrabold">{step.title}</p>
                <p className="text-xs text-ink-muted">{step.subtitle}</p>
              </div>
              <Button size="sm" variant={done ? 'secondary' : 'primary'} onClick={step.run}>
                {step.action}
              </Button>
            </li>
          );
        })}
      </ol>
      <div className="flex flex-wrap items-center justify-between gap-2 text-xs text-ink-muted">
        <p>تختفي هذه القائمة تلقائياً فور اكتمال الإعداد الأساسي</p>
        <Button size="sm" variant="ghost" onClick={onSkip}>
          تخطي وعرض لوحة المتابعة
        </Button>
      </div>
    </section>
  );
}

function TwoCurrencyFigure({ figure, currency }: { figure: TwoCurrencies; currency: Currency }) {
  const { main, other } = figureCurrencies(figure, currency);
  const value = (which: Currency) => (which === 'USD' ? figure.usd : figure.syp);
  return (
    <div className="flex flex-col">
      <span className="text-2xl font-extrabold">
        <MoneyText value={value(main)} cur={main} />
      </span>
      {other ? (
        <span className="text-xs font-bold text-ink-muted">
          <MoneyText value={value(other)} cur={other} />
        </span>
      ) : null}
    </div>
  );
}

function Card({ children, className = '' }: { children: ReactNode; className?: string }) {
  return (
    <div className={`rounded-3xl border border-border-hairline bg-bg-surface p-4 ${className}`}>
      {children}
    </div>
  );
}

function Dashboard({ data, company, navigate, openRate }: HomeProps) {
  const figures = useMemo(() => todayFigures(data), [data]);
  // The online count follows the clock, not only the data.
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), ONLINE_REFRESH_MS);
    return () => clearInterval(timer);
  }, []);
  const adherence = useMemo(() => routeAdherence(data, now), [data, now]);
  const decisions = useMemo(() => pendingDecisions(data), [data]);
  const [trendOpen, setTrendOpen] = useState(false);
  const currency = company.defaultCurrency;
  const expenses = figures.expenseCount > 0;
  const newest = data.invoices.slice(0, 8);

  const decisionRows = [
    {
      count: decisions.settlements,
      text: 'تسويات صناديق نهاية اليوم بانتظار الاعتماد',
      action: 'مراجعة واعتماد',
      run: () => navigate('accounting'),
    },
    {
      count: decisions.shopRequests,
      text: 'طلبات محلات جديدة من المندوبين',
      action: 'معاينة واعتماد',
      run: () => navigate('planning'),
    },
    {
      count: decisions.overrides,
      text: 'فواتير اليوم تتضمن تعديل سعر من المندوب',
      action: 'تدقيق الأسعار',
      run: () => navigate('invoices', { invoiceQuickFilter: 'override' }),
    },
    {
      count: decisions.lowStock,
      text: 'مواد قاربت على النفاد في المستودع',
      action: 'جرد المخزون',
      run: () => navigate('catalog'),
    },
  ].filter((row) => row.count > 0);
  const decisionTotal = decisionRows.reduce((sum, row) => sum + row.count, 0);

  return (
    <section aria-labelledby="zv-home-title" className="flex flex-col gap-4">
      <div className="flex flex-wrap items-center gap-2">
        <div className="min-w-0 flex-1">
          <h2 id="zv-home-title" className="truncate text-xl font-extrabold">
            {company.name || 'لوحة الإدارة'}
          </h2>
          <p className="text-xs text-ink-muted">
            <DateTimeText iso={data.todayStr} mode="date" />
          </p>
        </div>
        <Button size="sm" variant="secondary" onClick={openRate}>
          <RateText sypPerUsd={companyRate(company)} />
        </Button>
      </div>
      <div className="grid gap-3 md:grid-cols-3">
        <Card>
          <button
            type="button"
            onClick={() => navigate('invoices', { invoiceQuickFilter: 'today' })}
            className="flex w-full flex-col gap-2 text-start"
          >
            <span className="flex items-center gap-2 text-sm font-bold text-ink-secondary">
              <FileText className="h-4 w-4" aria-hidden="true" />
              صافي المبيعات
            </span>
            <TwoCurrencyFigure figure={figures.sales} currency={currency} />
            <span className="text-xs text-ink-muted">
              <span className="zv-num">{figures.invoiceCount}</span> فاتورة فعّالة اليوم
            </span>
          </button>
        </Card>
        <Card>
          <button
            type="button"
            onClick={() => navigate('accounting')}
            className="flex w-full flex-col gap-2 text-start"
          >
            <span className="flex items-center gap-2 text-sm font-bold text-ink-secondary">
              <Wallet className="h-4 w-4" aria-hidden="true" />
              صافي النقد المحصّل
            </span>
            <TwoCurrencyFigure figure={figures.cash} currency={currency} />
            <span className="text-xs text-ink-muted">
              {expenses ? (
                <>
                  بعد خصم مصاريف اليوم (<MoneyText value={figures.expenses.syp} cur="SYP" /> ·{' '}
                  <MoneyText value={figures.expenses.usd} cur="USD" />)
                </>
              ) : (
                <>
                  دفعات الفواتير + <span className="zv-num">{figures.voucherCount}</span> سند قبض
                </>
              )}
            </span>
          </button>
        </Card>
        <Card>
          <button
            type="button"
            onClick={() => navigate('fleet')}
            className="flex w-full flex-col gap-2 text-start"
          >
            <span className="flex items-center gap-2 text-sm font-bold text-ink-secondary">
              <Gauge className="h-4 w-4" aria-hidden="true" />
              التزام خطوط السير
            </span>
            <span className="text-2xl font-extrabold">
              <span className="zv-num" dir="ltr">
                {adherence.online}/{adherence.activeDrivers}
              </span>{' '}
              <span className="text-sm">متصل</span>
            </span>
            <span className="text-xs text-ink-muted">
              <span className="zv-num" dir="ltr">
                {adherence.completed} / {adherence.planned}
              </span>{' '}
              محطة
            </span>
            <span className="h-2 w-full overflow-hidden rounded-full bg-bg-subtle" aria-hidden="true">
              <span
                className="block h-full rounded-full bg-brand"
                style={{ width: `${adherence.percent}%` }}
              />
            </span>
          </button>
        </Card>
      </div>
      {data.invoices.length > 0 ? (
        <TrendSection data={data} company={company} open={trendOpen} onToggle={setTrendOpen} />
      ) : null}
      {decisionRows.length > 0 ? (
        <Card>
          <h3 className="mb-2 flex items-center gap-2 font-extrabold">
            قرارات بانتظارك
            {decisionRows.length > 1 ? (
              <Badge tone="danger">
                <span className="zv-num">{decisionTotal}</span>
              </Badge>
            ) : null}
          </h3>
          <ul className="flex flex-col gap-2">
            {decisionRows.map((row) => (
              <li key={row.text} className="flex flex-wrap items-center gap-2 rounded-2xl bg-bg-subtle p-3">
                <Badge tone="warn">
                  <span className="zv-num">{row.count}</span>
                </Badge>
                <span className="min-w-0 flex-1 text-sm font-bold">{row.text}</span>
                <Button size="sm" variant="secondary" onClick={row.run}>
                  {row.action}
                </Button>
              </li>
            ))}
          </ul>
        </Card>
      ) : null}
      <Card>
        <div className="mb-2 flex items-center gap-2">
          <h3 className="flex-1 font-extrabold">أحدث الفواتير</h3>
          <Button size="sm" variant="ghost" onClick={() => navigate('invoices')}>
            سجل الفواتير الكامل
            <ChevronLeft className="h-4 w-4 rtl:-scale-x-100 ltr:rotate-180" aria-hidden="true" />
          </Button>
        </div>
        {newest.length === 0 ? (
          <div className="py-6 text-center">
            <p className="font-extrabold">لا توجد فواتير مسجلة بعد</p>
            <p className="text-xs text-ink-muted">
              ستظهر هنا فواتير المندوبين لحظياً فور حفظها من الميدان مع التاريخ والوقت.
            </p>
          </div>
        ) : (
          <ul className="flex flex-col">
            {newest.map((invoice) => (
              <li key={invoice.id} className="border-t border-border-hairline first:border-0">
                <button
                  type="button"
                  onClick={() => navigate('invoices', { inspectInvoiceId: invoice.id })}
                  className="flex min-h-14 w-full flex-wrap items-center gap-x-3 gap-y-1 py-2 text-start hover:bg-bg-subtle"
                >
                  <span className="min-w-0 flex-1">
                    <span className="flex flex-wrap items-center gap-1.5 text-sm font-extrabold">
                      {invoice.customerName}
                      <span className="zv-num text-xs text-ink-muted" dir="ltr">
                        #{invoice.invoiceNumber}
                      </span>
                      {invoice.status === 'voided' ? <Badge tone="danger">ملغاة</Badge> : null}
                      {invoice.hasPriceOverride ? <Badge tone="warn">تعديل سعر</Badge> : null}
                    </span>
                    <span className="flex flex-wrap items-center gap-1.5 text-xs text-ink-muted">
                      {invoice.driverName} ·{' '}
                      <span className="zv-num" dir="ltr">
                        {formatBusinessDateTime(invoice.createdAt)}
                      </span>
                      {invoice.syncState === 'synced' ? null : (
                        <SyncBadge syncState={invoice.syncState} compact />
                      )}
                    </span>
                  </span>
                  <span className="flex flex-col items-end text-sm">
                    <span className="font-extrabold">
                      <MoneyText value={invoice.netTotalMinor} cur={invoice.currency} />
                    </span>
                    <span className="text-xs text-ink-muted">
                      الدفعة: <MoneyText value={invoice.paidMinor} cur={invoice.currency} />
                    </span>
                  </span>
                </button>
              </li>
            ))}
          </ul>
        )}
      </Card>
    </section>
  );
}

function TrendSection({
  data,
  company,
  open,
  onToggle,
}: {
  data: WorkspaceDataSet;
  company: Company;
  open: boolean;
  onToggle: (open: boolean) => void;
}) {
  const days = useMemo(() => sevenDayTrend(data, company), [data, company]);
  const currency = company.defaultCurrency;
  const heights = useMemo(
    () => trendHeights(days.map((day) => (currency === 'USD' ? day.value.usd : day.value.syp))),
    [days, currency],
  );
  const [selected, setSelected] = useState<number | null>(null);
  const day = selected === null ? undefined : days[selected];
  return (
    <details
      open={open}
      onToggle={(event) => onToggle(event.currentTarget.open)}
      className="rounded-3xl border border-border-hairline bg-bg-surface"
    >
      <summary className="flex min-h-12 cursor-pointer items-center px-4 font-extrabold">
        عرض اتجاه 7 أيام
      </summary>
      {open ? (
        <div className="flex flex-col gap-2 px-4 pb-4">
          <TrendChart days={days} heights={heights} selected={selected} onSelect={setSelected} />
          {day ? (
            <p role="status" className="text-sm font-bold">
              {day.label === 'اليوم' ? (
                'اليوم'
              ) : (
                <>
                  يوم{' '}
                  <span className="zv-num" dir="ltr">
                    {day.date}
                  </span>
                </>
              )}{' '}
              · <span className="zv-num">{day.count}</span> فاتورة ·{' '}
              <MoneyText value={currency === 'USD' ? day.value.usd : day.value.syp} cur={currency} />
            </p>
          ) : null}
        </div>
      ) : null}
    </details>
  );
}
