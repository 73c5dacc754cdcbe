// The cash box actions as the screens call them: the write through the context, then a toast.
// A refusal throws its code; the screens turn it into a sentence.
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
  const { runWrite, notify } = useApp();

  const addExpense = useCallback(
    async (input: ExpenseInput) => {
      const expense = await runWrite(addDriverExpense, input);
      notify(EXPENSE_SAVED_TEXT, 'success');
      return expense;
    },
    [notify, runWrite],
  );

  const submitSettlement = useCallback(
    async (input: SettlementInput) => {
      const settlement = await runWrite(submitDriverEodSettlement, input);
      notify(SETTLEMENT_SENT_TEXT, 'success');
      return settlement;
    },
    [notify, runWrite],
  );

  return { addExpense, submitSettlement };
}
