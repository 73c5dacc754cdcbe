// The guarded change of the company's exchange rate: typed or stepped, checked against its range,
// with a confirmation for a change of 10 % or more and a preview of the dollar-priced products.
import { ShieldAlert } from 'lucide-react';
import { useState } from 'react';
import { useApp } from '../../../app/session/AppContext';
import { unitPriceFor } from '../../../core/rules/invoice';
import { groupThousands } from '../../../core/rules/money';
import { updateCompanyExchangeRate } from '../../../core/actions/updateCompanyExchangeRate';
import type { Company, Product } from '../../../core/store';
import { Badge, Button, Field, Modal, MoneyText, RateText, useBusyAction } from '../../../ui';
import { failureText } from '../shared/failureText';
import { needsShockConfirmation, rateChangePercent, readRate, stepRate } from './rateRules';

const FALLBACK = 'تعذّر اعتماد سعر الصرف الجديد، يرجى المحاولة مجدداً.';
const STEPS = [-500, -100, 100, 500];
const grouped = (rate: number) => groupThousands(BigInt(Math.round(rate)));

export function rateConfirmedText(rate: number): string {
  return `تم اعتماد سعر الصرف ${grouped(rate)} ل.س وتحديثه لجميع المندوبين`;
}

export function ExchangeRateDialog({
  company,
  products,
  onClose,
  onConfirmed,
}: {
  company: Company;
  products: readonly Product[];
  onClose: () => void;
  onConfirmed: () => void;
}) {
  const { runWrite, notify } = useApp();
  const current = company.activeExchangeRate;
  const [text, setText] = useState(String(current));
  const [ticked, setTicked] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const reading = readRate(text);
  const rate = reading.ok ? reading.rate : null;
  const percent = rate === null ? 0 : rateChangePercent(rate, current);
  const shock = rate !== null && needsShockConfirmation(rate, current);
  const dollarProducts = products.filter((product) => product.isActive && product.baseCurrency === 'USD');
  const [previewOpen, setPreviewOpen] = useState(dollarProducts.length >= 1 && dollarProducts.length <= 5);
  const previewRate = rate ?? current;

  const save = useBusyAction(async () => {
    if (!reading.ok) {
      setError(reading.message);
      return;
    }
    if (shock && !ticked) return;
    try {
      await runWrite(updateCompanyExchangeRate, { rate: reading.rate });
    } catch (failure) {
      setError(failureText(failure, FALLBACK));
      return;
    }
    notify(rateConfirmedText(reading.rate), 'success');
    onConfirmed();
    onClose();
  });

  const type = (next: string) => {
    setText(next);
    setTicked(false);
    setError(null);
  };

  return (
    <Modal
      title="تحديث سعر الصرف المعتمد"
      subtitle="حماية ضد الأخطاء الرقمية ومعاينة أسعار المواد المسعّرة بالدولار"
      onClose={onClose}
      preventClose={save.busy}
    >
      <div className="flex flex-col gap-4">
        <p className="flex items-center justify-between rounded-2xl bg-bg-subtle px-4 py-3 text-sm">
          <span className="font-bold text-ink-secondary">سعر الصرف الحالي</span>
          <span className="font-extrabold">
            <RateText sypPerUsd={current} />
          </span>
        </p>
        <Field
          label="سعر الصرف الجديد (مقابل 1$)"
          error={error ?? (reading.ok ? undefined : reading.message)}
        >
          <input
            inputMode="decimal"
            value={text}
            placeholder="مثال: 11500"
            onChange={(event) => type(event.target.value)}
            className="zv-num min-h-12 rounded-2xl border border-border-strong bg-bg-surface px-3 text-lg font-bold"
            dir="ltr"
          />
        </Field>
        <div className="grid grid-cols-4 gap-2">
          {STEPS.map((step) => (
            <Button
              key={step}
              size="sm"
              variant="secondary"
              onClick={() => type(String(stepRate(text, current, step)))}
            >
              <span className="zv-num" dir="ltr">
                {step > 0 ? `+${step}` : `−${-step}`}
              </span>
            </Button>
          ))}
        </div>
        {rate !== null && rate !== current ? (
          <Badge tone={shock ? 'danger' : 'info'} className="self-start">
            <span className="zv-num" dir="ltr">
              {`${rate > current ? '+' : '−'}${grouped(Math.abs(rate - current))} (${percent > 0 ? '+' : percent < 0 ? '−' : ''}${Math.abs(percent).toFixed(1)}%)`}
            </span>
          </Badge>
        ) : null}
        {shock ? (
          <div
            role="alert"
            className="flex flex-col gap-2 rounded-2xl border border-danger/40 bg-danger-soft p-3 text-danger"
          >
            <p className="flex items-center gap-2 text-sm font-extrabold">
              <ShieldAlert className="h-5 w-5 shrink-0" aria-hidden="true" />
              <span>
                درع الحماية من صدمة الصرف (تغيير بنسبة{' '}
                <span className="zv-num" dir="ltr">
                  {Math.abs(percent).toFixed(1)}%
                </span>
                )
              </span>
            </p>
            <p className="text-xs">
              السعر المدخل يختلف بفارق كبير عن السعر الحالي. يرجى التحقق من الرقم قبل تعميمه على المندوبين.
            </p>
            <label className="flex min-h-11 items-center gap-2 text-sm font-bold">
              <input
                type="checkbox"
                checked={ticked}
                onChange={(event) => setTicked(event.target.checked)}
                className="h-5 w-5 accent-current"
              />
              <span>
                أؤكد أن سعر الصرف الجديد (
                <span className="zv-num" dir="ltr">
                  {grouped(rate ?? 0)}
                </span>{' '}
                ل.س) صحيح ومقصود
              </span>
            </label>
          </div>
        ) : null}
        <details
          open={previewOpen || shock}
          onToggle={(event) => setPreviewOpen(event.currentTarget.open)}
          className="rounded-2xl border border-border-hairline"
        >
          <summary className="flex min-h-11 cursor-pointer items-center px-4 text-sm font-bold">
            معاينة أسعار المواد بالدولار (
            <span className="zv-num" dir="ltr">
              {dollarProducts.length}
            </span>
            &nbsp;مادة)
          </summary>
          {dollarProducts.length === 0 ? (
            <p className="px-4 pb-3 text-xs text-ink-muted">
              لا توجد مواد مسعّرة بالدولار حالياً — سيُعتمد السعر الجديد للفواتير والتحويلات القادمة.
            </p>
          ) : (
            <table className="w-full text-xs">
              <thead>
                <tr className="text-ink-muted">
                  <th className="px-3 py-1 text-start">المادة</th>
                  <th className="px-3 py-1 text-start">الأساس ($)</th>
                  <th className="px-3 py-1 text-start">السابق</th>
                  <th className="px-3 py-1 text-start">الجديد</th>
                </tr>
              </thead>
              <tbody>
                {dollarProducts.map((product) => {
                  const unit = product.saleMode === 'weight' ? 'kg' : 'carton';
                  const base =
                    unit === 'kg'
                      ? product.pricePerKgMinor || product.cartonPriceMinor
                      : product.cartonPriceMinor;
                  return (
                    <tr key={product.id} className="border-t border-border-hairline">
                      <td className="px-3 py-1.5">
                        {product.name} {unit === 'kg' ? '(كغ)' : '(كرتونة)'}
                      </td>
                      <td className="px-3 py-1.5 whitespace-nowrap">
                        <MoneyText value={base} cur="USD" />
                      </td>
                      <td className="px-3 py-1.5 whitespace-nowrap">
                        <MoneyText value={unitPriceFor(product, unit, 'SYP', current)} cur="SYP" />
                      </td>
                      <td className="px-3 py-1.5 font-bold whitespace-nowrap">
                        <MoneyText value={unitPriceFor(product, unit, 'SYP', previewRate)} cur="SYP" />
                      </td>
                    </tr>
                  );
                })}
              </tbody>
            </table>
          )}
        </details>
        <p className="text-xs text-ink-muted">تبقى الفواتير السابقة محفوظة بسعر الصرف المثبت لحظة البيع.</p>
        <Button
          fullWidth
          size="lg"
          disabled={save.busy || (shock && !ticked)}
          onClick={() => void save.run()}
        >
          {save.busy ? 'جاري التحديث...' : 'اعتماد سعر الصرف'}
        </Button>
      </div>
    </Modal>
  );
}
