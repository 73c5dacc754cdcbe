// The day's documents as one list, newest first.
import { parseBusinessTime, type Expense, type Invoice, type Voucher } from '../../../core/store';
import type { DayDocuments } from '../../../core/rules/dayFigures';

export type DayMovement =
  | { kind: 'invoice'; record: Invoice }
  | { kind: 'voucher'; record: Voucher }
  | { kind: 'expense'; record: Expense };

const timeOf = (movement: DayMovement) => {
  const ms = parseBusinessTime(movement.record.createdAt);
  return Number.isFinite(ms) ? ms : 0;
};

export function dayMovements(documents: DayDocuments): DayMovement[] {
  return [
    ...documents.invoices.map((record) => ({ kind: 'invoice' as const, record })),
    ...documents.vouchers.map((record) => ({ kind: 'voucher' as const, record })),
    ...documents.expenses.map((record) => ({ kind: 'expense' as const, record })),
  ].sort(
    (a, b) => timeOf(b) - timeOf(a) || (a.record.id < b.record.id ? 1 : a.record.id > b.record.id ? -1 : 0),
  );
}
