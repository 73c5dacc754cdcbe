// Recording one of the day's expenses; it lowers the cash the driver hands in.
import { businessDateOf, newId, type Currency, type Expense, type ExpenseCategory } from '../store';
import type { WriteContext } from './writeContext';
import { enqueueOutbox } from '../sync/enqueueOutbox';

export interface ExpenseInput {
  category: ExpenseCategory;
  description: string;
  currency: Currency;
  amountMinor: number;
}

/** Null when ignored: no user or company, or an amount that is not positive once rounded. */
export async function addDriverExpense(context: WriteContext, input: ExpenseInput): Promise<Expense | null> {
  const { db, user, company } = context;
  if (!user || !company || !Number.isFinite(input.amountMinor)) return null;
  const amountMinor = Math.round(input.amountMinor);
  if (amountMinor <= 0) return null;
  const createdAt = new Date(context.now()).toISOString();
  const expense: Expense = {
    id: newId(),
    companyId: company.id,
    driverId: user.id,
    businessDate: businessDateOf(createdAt),
    category: input.category,
    description: input.description,
    currency: input.currency,
    amountMinor,
    status: 'posted',
    createdAt,
    syncState: context.isOnline ? 'syncing' : 'offline_saved',
  };
  await db.transaction('rw', [db.expenses, db.outbox], async () => {
    await db.expenses.add(expense);
    await enqueueOutbox(
      db,
      {
        companyId: company.id,
        actorUserId: user.id,
        entityType: 'expense',
        entityId: expense.id,
        payload: expense,
      },
      context.now,
    );
  });
  return expense;
}
