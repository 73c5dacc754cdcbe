// One of the day's expenses, in pounds or dollars; a blank description gets a default.
import { useState } from 'react';
import type { Currency, ExpenseCategory } from '../../../core/store';
import { Button, Field, Modal, useBusyAction } from '../../../ui';
import { parseMoneyInput } from '../../../core/rules/invoice';
import { errorText } from '../customers/errorText';
import { cashboxText as t, EXPENSE_CATEGORIES } from './cashboxTexts';
import { useCashboxActions } from './useCashboxActions';

export function expenseDescription(category: ExpenseCategory, typed: string): string {
  const trimmed = typed.trim();
  if (trimmed !== '') return trimmed;
  return category === 'fuel' ? t.fuelDefault : t.otherDefault;
}

export function ExpenseDialog({ onClose }: { onClose: () => void }) {
  const { addExpense } = useCashboxActions();
  const [category, setCategory] = useState<ExpenseCategory>('fuel');
  const [currency, setCurrency] = useState<Currency>('SYP');
  const [amount, setAmount] = useState('');
  const [description, setDescription] = useState('');
  const [error, setError] = useState<string | null>(null);
  const { run, busy } = useBusyAction(async () => {
    const reading = parseMoneyInput(amount, currency);
    if (!reading.valid || reading.minor <= 0) return setError(t.expenseInvalid);
    setError(null);
    try {
      const saved = await addExpense({
        category,
        description: expenseDescription(category, description),
        currency,
        amountMinor: reading.minor,
      });
      if (saved) onClose();
    } catch (failure) {
      setError(errorText(failure, t.expenseFailed));
    }
  });

  return (
    <Modal title={t.expenseTitle} subtitle={t.expenseSubtitle} onClose={onClose} preventClose={busy}>
      <form
        className="flex flex-col gap-4"
        onSubmit={(event) => {
          event.preventDefault();
          void run();
        }}
      >
        <div role="group" aria-label="نوع المصروف" className="grid grid-cols-4 gap-2">
          {EXPENSE_CATEGORIES.map((option) => (
            <Button
              key={option.id}
              size="sm"
              variant={category === option.id ? 'primary' : 'secondary'}
              aria-pressed={category === option.id}
              onClick={() => setCategory(option.id)}
            >
              {option.label}
            </Button>
          ))}
        </div>
        <div className="flex items-end gap-2">
          <div className="flex-1">
            <Field label={t.expenseAmount} error={error ?? undefined}>
              <input
                inputMode="decimal"
                dir="ltr"
                value={amount}
                onChange={(event) => setAmount(event.target.value)}
                className="zv-num min-h-12 w-full rounded-xl border border-border-strong bg-bg-surface px-3 text-lg font-extrabold"
              />
            </Field>
          </div>
          <div role="group" aria-label="العملة" className="flex gap-1 pb-0.5">
            {(['SYP', 'USD'] as const).map((option) => (
              <Button
                key={option}
                size="sm"
                variant={currency === option ? 'primary' : 'secondary'}
                aria-pressed={currency === option}
                onClick={() => setCurrency(option)}
              >
                {option === 'USD' ? 'دولار' : 'ل.س'}
              </Button>
            ))}
          </div>
        </div>
        <Field label={t.expenseDescription}>
          <input
            value={description}
            onChange={(event) => setDescription(event.target.value)}
            className="min-h-12 rounded-xl border border-border-strong bg-bg-surface px-3 text-sm"
          />
        </Field>
        <Button type="submit" fullWidth disabled={busy}>
          {t.expenseSubmit}
        </Button>
      </form>
    </Modal>
  );
}
