// Recording one of the day's expenses; it lowers the cash the driver hands in.
import { businessDateOf, newId, type Currency, type Expense, type ExpenseCategory } from '../store';
import { INVALID_AMOUNT, NO_SESSION, type WriteContext } from './writeContext';
import { enqueueOutbox } from '../sync/enqueueOutbox';

export interface ExpenseInput {
  category: ExpenseCategory;
  description: string;
  currency: Currency;
  amountMinor: number;
}

/** Refused without a user or company, and for an amount that is not positive once rounded. */
export async function addDriverExpense(context: WriteContext, input: ExpenseInput): Promise<Expense> {
  const { db, user, company } = context;
  if (!user || !company) throw new Error(NO_SESSION);
  const amountMinor = Number.isFinite(input.amountMinor) ? Math.round(input.amountMinor) : 0;
  if (amountMinor <= 0) throw new Error(INVALID_AMOUNT);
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
