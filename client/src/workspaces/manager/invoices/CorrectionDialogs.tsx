// The two corrections of a posted invoice: amending the payment and note, and voiding. Both are
// carried out online by the backend; the dialogs keep them disabled while they cannot be.
import { useState } from 'react';
import { useApp } from '../../../app/session/AppContext';
import type { Customer, Invoice } from '../../../core/store';
import { Button, Field, Modal, MoneyText, RateText, SwipeToConfirm, useBusyAction } from '../../../ui';
import { parseAmountEntry } from '../shared/amountEntry';
import { amendPreview, correctability, reasonIsClear } from './invoiceRules';

const LRI = '\u2066';
const PDI = '\u2069';
/** An invoice number inside a dialog title, isolated so it reads left to right. */
export const isolatedNumber = (invoice: Invoice) => `${LRI}#${invoice.invoiceNumber}${PDI}`;

/** The payment as the field starts: pounds whole, dollars with two decimals unless they are .00. */
export function paymentText(invoice: Pick<Invoice, 'paidMinor' | 'currency'>): string {
  const paid = Math.max(0, Math.round(invoice.paidMinor));
  return invoice.currency === 'USD' ? (paid / 100).toFixed(2).replace(/\.00$/, '') : String(paid);
}

export const correctionDialogTexts = {
  amountInvalid: 'يرجى إدخال قيمة دفعة صالحة بالأرقام فقط.',
  amendReason: 'يرجى كتابة سبب واضح للتعديل (3 أحرف على الأقل).',
  voidReason: 'يرجى كتابة سبب واضح للإلغاء (3 أحرف على الأقل).',
} as const;

function Blocked({ invoice }: { invoice: Invoice }) {
  const { isOnline } = useApp();
  const state = correctability(invoice, isOnline);
  if (state.allowed) return null;
  return (
    <p role="status" className="rounded-xl bg-warn-soft p-3 text-xs font-bold text-warn">
      {state.notice}
    </p>
  );
}

export function AmendDialog({
  invoice,
  customer,
  onClose,
}: {
  invoice: Invoice;
  customer: Customer | undefined;
  onClose: () => void;
}) {
  const { isOnline, amendInvoice } = useApp();
  const [paid, setPaid] = useState(() => paymentText(invoice));
  const [notes, setNotes] = useState(invoice.notes ?? '');
  const [reason, setReason] = useState('');
  const [error, setError] = useState<string | null>(null);
  const newPaid = parseAmountEntry(paid, { currency: invoice.currency });
  const preview = newPaid === null ? null : amendPreview(invoice, newPaid, customer?.balanceMinor ?? null);
  const allowed = correctability(invoice, isOnline).allowed;
  const save = useBusyAction(async () => {
    if (newPaid === null) {
      setError(correctionDialogTexts.amountInvalid);
      return;
    }
    if (!reasonIsClear(reason)) {
      setError(correctionDialogTexts.amendReason);
      return;
    }
    if (await amendInvoice(invoice.id, newPaid, notes.trim(), reason.trim())) onClose();
  });
  const cur = invoice.currency;
  const input = 'min-h-12 w-full rounded-2xl border border-border-strong bg-bg-surface px-3 text-sm';
  return (
    <Modal
      title={`تعديل فاتورة ${isolatedNumber(invoice)}`}
      subtitle="يُعدّل الدفعة أو الملاحظة مع تحديث رصيد الزبون وحفظ سجل التدقيق"
      onClose={onClose}
      preventClose={save.busy}
    >
      <form
        className="flex flex-col gap-3"
        onSubmit={(event) => {
          event.preventDefault();
          void save.run();
        }}
      >
        <Blocked invoice={invoice} />
        <Field label={cur === 'USD' ? 'الدفعة الجديدة ($)' : 'الدفعة الجديدة (ل.س)'}>
          <input
            dir="ltr"
            inputMode="decimal"
            className={`${input} zv-num text-base font-bold`}
            value={paid}
            onChange={(event) => {
              setPaid(event.target.value);
              setError(null);
            }}
          />
        </Field>
        {preview ? (
          <dl className="grid gap-1 rounded-2xl bg-bg-subtle p-3 text-xs">
            <div className="flex flex-wrap justify-between gap-2">
              <dt className="font-bold">الرصيد المستحق بالفاتورة:</dt>
              <dd>
                <MoneyText value={preview.dueFrom} cur={cur} /> ←{' '}
                <MoneyText value={preview.dueTo} cur={cur} />
              </dd>
            </div>
            <div className="flex flex-wrap justify-between gap-2">
              <dt className="font-bold">الرصيد الحالي لحساب الزبون:</dt>
              <dd data-testid="amend-customer-balance">
                <MoneyText value={preview.balanceFrom} cur={cur} /> ←{' '}
                <MoneyText value={preview.balanceTo} cur={cur} />
              </dd>
            </div>
          </dl>
        ) : null}
        <Field label="ملاحظات الفاتورة">
          <textarea
            className={`${input} py-2`}
            rows={2}
            value={notes}
            onChange={(event) => setNotes(event.target.value)}
          />
        </Field>
        <Field label="سبب التعديل (3 أحرف على الأقل — إلزامي)" required>
          <input
            className={input}
            value={reason}
            onChange={(event) => {
              setReason(event.target.value);
              setError(null);
            }}
          />
        </Field>
        {error ? (
          <p role="alert" className="rounded-xl bg-danger-soft p-3 text-sm font-bold text-danger">
            {error}
          </p>
        ) : null}
        <Button
          type="submit"
          size="lg"
          fullWidth
          disabled={!allowed || save.busy || newPaid === null || !reasonIsClear(reason)}
        >
          {save.busy ? 'جاري الحفظ...' : 'اعتماد التعديل'}
        </Button>
      </form>
    </Modal>
  );
}

export function VoidDialog({ invoice, onClose }: { invoice: Invoice; onClose: () => void }) {
  const { isOnline, voidInvoice } = useApp();
  const [reason, setReason] = useState('');
  const [running, setRunning] = useState(false);
  const allowed = correctability(invoice, isOnline).allowed;
  const short = reason.trim().length > 0 && !reasonIsClear(reason);
  const confirm = async () => {
    if (running || !reasonIsClear(reason)) return;
    setRunning(true);
    try {
      if (await voidInvoice(invoice.id, reason.trim())) onClose();
    } finally {
      setRunning(false);
    }
  };
  return (
    <Modal
      title={`إلغاء فاتورة ${isolatedNumber(invoice)}`}
      subtitle="سيُعكس أثر الفاتورة تلقائياً على رصيد الزبون ومخزون الشركة مع حفظ سبب الإلغاء"
      onClose={onClose}
      preventClose={running}
    >
      <div className="flex flex-col gap-3">
        <Blocked invoice={invoice} />
        <dl className="grid gap-1 rounded-2xl bg-bg-subtle p-3 text-sm">
          <div className="flex justify-between gap-2">
            <dt className="font-bold">اسم الزبون:</dt>
            <dd>{invoice.customerName}</dd>
          </div>
          <div className="flex justify-between gap-2">
            <dt className="font-bold">صافي الفاتورة</dt>
            <dd>
              <MoneyText value={invoice.netTotalMinor} cur={invoice.currency} />
            </dd>
          </div>
          <div className="flex justify-between gap-2">
            <dt className="font-bold">سعر الصرف المباع به</dt>
            <dd>
              <RateText sypPerUsd={invoice.exchangeRateAtSale} />
            </dd>
          </div>
        </dl>
        <Field
          label="سبب إلغاء الفاتورة (3 أحرف على الأقل — إلزامي)"
          required
          error={short ? correctionDialogTexts.voidReason : undefined}
        >
          <input
            className="min-h-12 w-full rounded-2xl border border-border-strong bg-bg-surface px-3 text-sm"
            value={reason}
            onChange={(event) => setReason(event.target.value)}
          />
        </Field>
        <SwipeToConfirm
          label={`تأكيد إلغاء الفاتورة ${isolatedNumber(invoice)}`}
          disabled={!allowed || running || !reasonIsClear(reason)}
          onConfirmed={confirm}
        />
      </div>
    </Modal>
  );
}
