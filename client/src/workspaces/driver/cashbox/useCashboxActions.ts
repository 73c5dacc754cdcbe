// The cash box actions as the screens call them: read-only guard, the write, a push, a toast.
// Both answer null when nothing was written (the read-only guard has told the user why).
import { useCallback } from 'react';
import { useApp } from '../../../app/session/AppContext';
import { addDriverExpense, type ExpenseInput } from '../../../core/actions/addDriverExpense';
import {
  submitDriverEodSettlement,
  type SettlementInput,
} from '../../../core/actions/submitDriverEodSettlement';

export const EXPENSE_SAVED_TEXT = 'تم تسجيل المصروف وخصمه من صندوق اليوم';
export const SETTLEMENT_SENT_TEXT = 'تم ترحيل إغلاق الصندوق لحساب المدير بنجاح';

export function useCashboxActions() {
  const { guardReadOnly, writeContext, quickPush, notify } = useApp();

  const addExpense = useCallback(
    async (input: ExpenseInput) => {
      if (guardReadOnly()) return null;
      const expense = await addDriverExpense(writeContext(), input);
      if (!expense) return null;
      quickPush();
      notify(EXPENSE_SAVED_TEXT, 'success');
      return expense;
    },
    [guardReadOnly, notify, quickPush, writeContext],
  );

  const submitSettlement = useCallback(
    async (input: SettlementInput) => {
      if (guardReadOnly()) return null;
      const settlement = await submitDriverEodSettlement(writeContext(), input);
      if (!settlement) return null;
      quickPush();
      notify(SETTLEMENT_SENT_TEXT, 'success');
      return settlement;
    },
    [guardReadOnly, notify, quickPush, writeContext],
  );

  return { addExpense, submitSettlement };
}
