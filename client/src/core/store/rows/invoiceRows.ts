import type { Invoice, InvoiceLine, InvoiceReturn, SaleUnit } from '../records';
import {
  asRow,
  currency,
  firstPresent,
  flag,
  int,
  intAtLeast,
  intNonNegative,
  nowIso,
  num,
  objectMembers,
  optional,
  rate,
  text,
  textOpt,
  type Row,
} from '../readRules';

function lineCommon(row: Row, unit: SaleUnit) {
  return {
    id: text(row.id),
    productId: text(row.product_id),
    productName: text(firstPresent(row, 'product_name_snapshot', 'product_name')),
    unit,
    piecesPerCarton: intAtLeast(1, firstPresent(row, 'pieces_per_carton_snapshot', 'pieces_per_carton'), 1),
    quantity: intAtLeast(1, row.quantity, 1),
    ...optional('quantityMilli', unit === 'kg' ? intNonNegative(row.quantity_milli) : undefined),
    basePieces: intAtLeast(0, row.base_pieces, 1),
  };
}

export function invoiceLineFromRow(input: unknown): InvoiceLine {
  const row = asRow(input);
  const unit: SaleUnit = row.unit === 'piece' || row.unit === 'kg' ? row.unit : 'carton';
  const isBonusFree = flag(row.is_bonus_free, false);
  return {
    ...lineCommon(row, unit),
    officialUnitPriceMinor: intNonNegative(row.official_unit_price_minor),
    soldUnitPriceMinor: intNonNegative(row.sold_unit_price_minor),
    // A bonus line is free by definition: no total and nothing overridden.
    lineTotalMinor: isBonusFree ? 0 : intNonNegative(row.line_total_minor),
    isPriceOverridden: isBonusFree ? false : flag(row.is_price_overridden, false),
    ...optional('overrideReason', textOpt(row.override_reason)),
    isBonusFree,
  };
}

export function invoiceReturnFromRow(input: unknown): InvoiceReturn {
  const row = asRow(input);
  const unit: SaleUnit = row.unit === 'carton' || row.unit === 'kg' ? row.unit : 'piece';
  return {
    ...lineCommon(row, unit),
    unitPriceMinor: intNonNegative(row.unit_price_minor),
    lineTotalMinor: intNonNegative(row.line_total_minor),
    condition: row.condition === 'damaged' ? 'damaged' : 'sellable',
    ...optional('reason', textOpt(row.reason)),
  };
}

/** Object members ordered by line_order (missing counts as 0); equal orders keep their place. */
function orderedLines(value: unknown): Row[] {
  return (objectMembers(value) ?? [])
    .map((row, index) => ({ row, index, order: num(row.line_order, 0) }))
    .sort((a, b) => a.order - b.order || a.index - b.index)
    .map((entry) => entry.row);
}

function positiveOpt(value: unknown): number | undefined {
  const n = int(value);
  return n > 0 ? n : undefined;
}

export function invoiceFromRow(input: unknown): Invoice {
  const row = asRow(input);
  return {
    id: text(row.id),
    invoiceNumber: intNonNegative(row.invoice_number),
    ...optional('invoiceCode', textOpt(row.invoice_code)),
    ...optional('businessDate', textOpt(row.business_date)),
    companyId: text(row.company_id),
    driverId: text(row.driver_id),
    customerId: text(row.customer_id),
    driverName: text(row.driver_name_snapshot),
    customerName: text(row.customer_name_snapshot),
    customerArea: text(row.customer_area_snapshot),
    currency: currency(row.currency),
    exchangeRateAtSale: rate(row.exchange_rate_at_sale),
    lines: orderedLines(row.invoice_lines).map(invoiceLineFromRow),
    returns: orderedLines(row.invoice_returns).map(invoiceReturnFromRow),
    grossSalesMinor: intNonNegative(row.gross_sales_minor),
    returnsTotalMinor: intNonNegative(row.returns_total_minor),
    netTotalMinor: int(row.net_total_minor),
    previousBalanceMinor: int(row.previous_balance_minor),
    totalBalanceBeforePaymentMinor: int(row.total_balance_before_pay_minor),
    paidMinor: intNonNegative(row.paid_minor),
    ...optional('splitPaidOtherCurrencyMinor', positiveOpt(row.split_paid_other_currency_minor)),
    newBalanceDueMinor: int(row.new_balance_due_minor),
    equivalentSyp: int(row.equivalent_syp),
    equivalentUsdCents: int(row.equivalent_usd_cents),
    hasPriceOverride: flag(row.has_price_override, false),
    status: row.status === 'voided' ? 'voided' : 'posted',
    ...optional('voidedAt', textOpt(row.voided_at)),
    ...optional('voidReason', textOpt(row.void_reason)),
    ...optional('amendedAt', textOpt(row.amended_at)),
    ...optional('amendmentReason', textOpt(row.amendment_reason)),
    ...optional('notes', textOpt(row.notes)),
    ...optional(
      'amendmentHistory',
      objectMembers(row.amendment_history)?.map((entry) => ({ ...entry })),
    ),
    createdAt: text(firstPresent(row, 'client_created_at', 'created_at'), nowIso()),
    ...optional('updatedAt', textOpt(row.updated_at)),
    syncState: 'synced',
  };
}
