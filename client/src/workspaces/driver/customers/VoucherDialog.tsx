// Cash taken against a shop's balance; the amount may exceed what is owed.
import { useEffect, useState } from 'react';
import type { Customer } from '../../../core/store';
import { Button, Field, Modal, useBusyAction } from '../../../ui';
import { formatMoneyInput, parseMoneyInput } from '../../../core/rules/invoice';
import { BalanceText } from './BalanceText';
import { currencySign, customerText as t } from './customerTexts';
import { errorText } from './errorText';
import { useCustomerActions } from './useCustomerActions';

export interface VoucherDialogProps {
  customer: Customer;
  onClose: () => void;
  /** Told when saving starts and ends, so that back does not close the dialog meanwhile. */
  onSavingChange?: (saving: boolean) => void;
}

export function VoucherDialog({ customer, onClose, onSavingChange }: VoucherDialogProps) {
  const { recordVoucher } = useCustomerActions();
  const owed = customer.balanceMinor > 0 ? customer.balanceMinor : 0;
  const [amount, setAmount] = useState(formatMoneyInput(owed, customer.currency));
  const [notes, setNotes] = useState('');
  const [error, setError] = useState<string | null>(null);
  const { run, busy } = useBusyAction(async () => {
    const reading = parseMoneyInput(amount, customer.currency);
    if (!reading.valid || reading.minor <= 0) return setError(t.voucherAmountInvalid);
    setError(null);
    try {
      await recordVoucher({ customerId: customer.id, amountMinor: reading.minor, notes });
      onClose();
    } catch (failure) {
      setError(errorText(failure, t.voucherFailed));
    }
  });
  useEffect(() => {
    onSavingChange?.(busy);
    return () => onSavingChange?.(false);
  }, [busy, onSavingChange]);

  return (
    <Modal title={t.voucherTitle} subtitle={customer.name} onClose={onClose} preventClose={busy}>
      <form
        className="flex flex-col gap-4"
        onSubmit={(event) => {
          event.preventDefault();
          void run();
        }}
      >
        <div className="flex items-center justify-between rounded-2xl bg-bg-subtle px-4 py-3 text-sm">
          <span className="text-ink-secondary">{t.currentDue}</span>
          <BalanceText balanceMinor={customer.balanceMinor} currency={customer.currency} />
        </div>
        <Field label={`${t.amountCollected} (${currencySign(customer.currency)})`} error={error ?? undefined}>
          <input
            inputMode="decimal"
            dir="ltr"
            value={amount}
            onChange={(event) => setAmount(event.target.value)}
            className="zv-num min-h-12 rounded-xl border border-border-strong bg-bg-surface px-3 text-lg font-extrabold"
          />
        </Field>
        {owed > 0 ? (
          <Button
            type="button"
            variant="secondary"
            size="sm"
            onClick={() => setAmount(formatMoneyInput(owed, customer.currency))}
          >
            {t.fullBalance}
          </Button>
        ) : null}
        <Field label={t.voucherNotes}>
          <input
            value={notes}
            placeholder={t.voucherNotesPlaceholder}
            onChange={(event) => setNotes(event.target.value)}
            className="min-h-12 rounded-xl border border-border-strong bg-bg-surface px-3 text-sm"
          />
        </Field>
        <Button type="submit" fullWidth disabled={busy}>
          {t.voucherSubmit}
        </Button>
      </form>
    </Modal>
  );
}
