// Vouchers, expenses, damaged goods and day settlements.
import type {
  DamagedItem,
  Expense,
  ExpenseCategory,
  Settlement,
  SettlementStatus,
  Voucher,
} from '../records';
import {
  asRow,
  currency,
  firstPresent,
  int,
  intNonNegative,
  nowIso,
  oneOf,
  optional,
  rate,
  text,
  textOpt,
} from '../readRules';

const EXPENSE_CATEGORIES: readonly ExpenseCategory[] = ['fuel', 'maintenance', 'food', 'other'];
const SETTLEMENT_STATUSES: readonly SettlementStatus[] = [
  'pending_manager',
  'approved',
  'disputed',
  'superseded',
];

export function voucherFromRow(input: unknown): Voucher {
  const row = asRow(input);
  return {
    id: text(row.id),
    ...optional('voucherNumber', textOpt(row.voucher_number)),
    ...optional('businessDate', textOpt(row.business_date)),
    companyId: text(row.company_id),
    customerId: text(row.customer_id),
    customerName: text(row.customer_name_snapshot),
    collectedByUserId: text(row.collected_by_user_id),
    collectedByName: text(row.collected_by_name_snapshot),
    source: row.source === 'driver' ? 'driver' : 'manager_hq',
    currency: currency(row.currency),
    amountMinor: intNonNegative(row.amount_minor),
    exchangeRateAtCollection: rate(row.exchange_rate_at_collection),
    status: row.status === 'voided' ? 'voided' : 'posted',
    ...optional('notes', textOpt(row.notes)),
    createdAt: text(row.created_at, nowIso()),
    ...optional('updatedAt', textOpt(row.updated_at)),
    syncState: 'synced',
  };
}

export function expenseFromRow(input: unknown): Expense {
  const row = asRow(input);
  return {
    id: text(row.id),
    companyId: text(row.company_id),
    driverId: text(row.driver_id),
    ...optional('businessDate', textOpt(row.business_date)),
    category: oneOf(EXPENSE_CATEGORIES, row.category, 'fuel'),
    description: text(row.description),
    currency: currency(row.currency),
    amountMinor: intNonNegative(row.amount_minor),
    status: row.status === 'voided' ? 'voided' : 'posted',
    createdAt: text(row.created_at, nowIso()),
    ...optional('updatedAt', textOpt(row.updated_at)),
    syncState: 'synced',
  };
}

export function damagedItemFromRow(input: unknown): DamagedItem {
  const row = asRow(input);
  return {
    id: text(row.id),
    companyId: text(row.company_id),
    driverId: text(row.driver_id),
    productId: text(row.product_id),
    ...optional('customerId', textOpt(row.customer_id)),
    ...optional('invoiceId', textOpt(row.invoice_id)),
    basePieces: intNonNegative(row.base_pieces),
    currency: currency(row.currency),
    valueMinor: intNonNegative(row.value_minor),
    ...optional('reason', textOpt(row.reason)),
    status: text(row.status, 'with_driver'),
    ...optional('resolvedAt', textOpt(firstPresent(row, 'reviewed_at', 'resolved_at'))),
    ...optional('resolvedBy', textOpt(firstPresent(row, 'reviewed_by', 'resolved_by'))),
    ...optional('resolutionNotes', textOpt(firstPresent(row, 'notes', 'resolution_notes'))),
    syncState: 'synced',
    createdAt: text(row.created_at, nowIso()),
  };
}

export function settlementFromRow(input: unknown): Settlement {
  const row = asRow(input);
  const expectedSyp = int(row.expected_syp);
  const handedSyp = intNonNegative(row.handed_syp);
  const expectedUsdCents = int(row.expected_usd_cents);
  const handedUsdCents = intNonNegative(row.handed_usd_cents);
  return {
    id: text(row.id),
    companyId: text(row.company_id),
    driverId: text(row.driver_id),
    driverName: text(row.driver_name_snapshot),
    dateStr: text(row.date_str),
    expectedSyp,
    handedSyp,
    varianceSyp: int(row.variance_syp, handedSyp - expectedSyp),
    expectedUsdCents,
    handedUsdCents,
    varianceUsdCents: int(row.variance_usd_cents, handedUsdCents - expectedUsdCents),
    status: oneOf(SETTLEMENT_STATUSES, row.status, 'pending_manager'),
    ...optional('approvedBy', textOpt(row.approved_by)),
    ...optional('notes', textOpt(row.notes)),
    createdAt: text(row.created_at, nowIso()),
    ...optional('approvedAt', textOpt(row.approved_at)),
    ...optional('updatedAt', textOpt(row.updated_at)),
    syncState: 'synced',
  };
}
