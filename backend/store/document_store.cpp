/*
 * Writes filled-in structs as rows through bound SQL and hands the first database failure back to
 * the caller. An invoice spans three tables, head first, then its lines, then its returns; no
 * transaction is opened here, so after an error part way only the caller's rollback removes the
 * rows already written. Customer inserts and updates share one helper that collects the given
 * fields as two parallel lists, from which the SQL text and its binds are built. Running figures
 * such as treasuries and stock are not moved by these functions.
 */
#include "backend/store/document_store.h"

namespace zelvora::backend::store {

namespace {

// An absent text is bound as NULL, so it stays distinct from a text that was given but empty.
SqlValue optionalText(const std::optional<std::string>& value) {
  return value ? SqlValue(*value) : SqlValue(nullptr);
}

// NULL stands for "not given" here, while a given 0 is stored as the number 0.
SqlValue optionalInteger(const std::optional<std::int64_t>& value) {
  return value ? SqlValue(*value) : SqlValue(nullptr);
}

// Booleans are stored as the integers 1 and 0; the explicit 64-bit type selects the integer form
// of the value.
SqlValue flag(bool value) { return SqlValue(std::int64_t{value ? 1 : 0}); }

}  // namespace

// The head takes its totals and balances as handed in, without recomputing them, whereas the
// totals of the lines and returns are computed here. The caller therefore has to derive the head
// from the same lines it passes.
Result<Ok> insertInvoice(Database& db, const InvoiceDocument& invoice) {
  const auto& t = invoice.totals;
  // The status is a literal inside the SQL, so 25 values serve 26 columns: 23 before it and two
  // after. Values match columns by position alone, so a new column needs its name, its mark and
  // its value at the same place.
  auto head = db.execute(
      "INSERT INTO invoices (id, company_id, invoice_number, invoice_code, business_date,"
      " driver_id, customer_id, driver_name_snapshot, customer_name_snapshot,"
      " customer_area_snapshot, currency, exchange_rate_at_sale, gross_sales_minor,"
      " returns_total_minor, net_total_minor, previous_balance_minor,"
      " total_balance_before_pay_minor, paid_minor, split_paid_other_currency_minor,"
      " new_balance_due_minor, equivalent_syp, equivalent_usd_cents, has_price_override,"
      " status, notes, client_created_at)"
      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
      "'posted', ?, ?)",
      {invoice.id,
       invoice.companyId,
       invoice.number,
       invoice.code,
       optionalText(invoice.businessDate),
       invoice.driverId,
       invoice.customerId,
       invoice.driverName,
       invoice.customerName,
       invoice.customerArea,
       invoice.currency,
       invoice.exchangeRate,
       t.gross,
       t.returns,
       t.net,
       invoice.previousBalance,
       invoice.balances.beforePayment,
       invoice.paid,
       optionalInteger(invoice.splitPaidOtherCurrency),
       invoice.balances.newBalanceDue,
       invoice.equivalentSyp,
       invoice.equivalentUsdCents,
       flag(t.hasPriceOverride),
       optionalText(invoice.notes),
       optionalText(invoice.clientCreatedAt)});
  if (!head) return head;
  // Positions count from 0 in the order of the vector, which lets a reader restore the order of
  // the document.
  std::int64_t order = 0;
  for (const auto& line : invoice.lines) {
    // A free bonus line is not recorded as a price override: with both flags set it is stored as
    // overridden 0, bonus 1. Its override reason, if given, is still kept.
    auto written = db.execute(
        "INSERT INTO invoice_lines (id, invoice_id, company_id, line_order, product_id,"
        " product_name_snapshot, unit, pieces_per_carton_snapshot, quantity, quantity_milli,"
        " base_pieces, official_unit_price_minor, sold_unit_price_minor, line_total_minor,"
        " is_price_overridden, override_reason, is_bonus_free)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {line.id, invoice.id, invoice.companyId, order++, line.productId, line.productName,
         line.unit, line.piecesPerCarton, line.quantity, optionalInteger(line.quantityMilli),
         line.basePieces, line.officialUnitPriceMinor, line.soldUnitPriceMinor,
         mutations::saleLineTotal(line), flag(line.isPriceOverridden && !line.isBonusFree),
         optionalText(line.overrideReason), flag(line.isBonusFree)});
    // The head and any earlier lines are already in the tables at this point, so the caller must
    // not commit after this error.
    if (!written) return written;
  }
  // Returns are numbered on their own: three lines take 0, 1, 2 and two returns then take 0, 1.
  order = 0;
  for (const auto& line : invoice.returns) {
    // The two condition words matter beyond this table: the check in invariants.cpp counts a
    // return as stock coming back only when its condition is exactly 'sellable'.
    auto written = db.execute(
        "INSERT INTO invoice_returns (id, invoice_id, company_id, line_order, product_id,"
        " product_name_snapshot, unit, pieces_per_carton_snapshot, quantity, quantity_milli,"
        " base_pieces, unit_price_minor, line_total_minor, condition, reason)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {line.id, invoice.id, invoice.companyId, order++, line.productId, line.productName,
         line.unit, line.piecesPerCarton, line.quantity, optionalInteger(line.quantityMilli),
         line.basePieces, line.unitPriceMinor, mutations::returnLineTotal(line),
         std::string(line.damaged ? "damaged" : "sellable"), optionalText(line.reason)});
    if (!written) return written;
  }
  return Ok{};
}

// The item starts out as held by the driver. It is a row of its own beside the invoice's return
// line, so the caller keeps the two in step.
Result<Ok> insertQuarantine(Database& db, const QuarantineItem& item) {
  return db.execute(
      "INSERT INTO damaged_quarantine (id, company_id, driver_id, product_id,"
      " customer_id, invoice_id, base_pieces, currency, value_minor, reason, status)"
      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'with_driver')",
      {item.id, item.companyId, item.driverId, item.productId, item.customerId, item.invoiceId,
       item.basePieces, item.currency, item.valueMinor, optionalText(item.reason)});
}

Result<Ok> putVisit(Database& db, const VisitRow& visit) {
  // The key is built from driver, day and customer, so a second report of the same visit meets the
  // first: driver d1, day D and customer c9 give vis_d1_D_c9.
  const std::string id = "vis_" + visit.driverId + "_" + visit.dateStr + "_" + visit.customerId;
  // A later report overwrites the outcome, note and completion time, even with NULL, but one
  // without an invoice keeps the invoice stored earlier. The company is not part of the id, so the
  // final condition leaves a row of another company unchanged.
  return db.execute(
      "INSERT INTO route_visits (id, company_id, driver_id, customer_id, date_str, outcome,"
      " invoice_id, note, completed_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"
      " ON CONFLICT (id) DO UPDATE SET outcome = excluded.outcome,"
      " invoice_id = COALESCE(excluded.invoice_id, route_visits.invoice_id),"
      " note = excluded.note, completed_at = excluded.completed_at"
      " WHERE route_visits.company_id = excluded.company_id",
      {id, visit.companyId, visit.driverId, visit.customerId, visit.dateStr, visit.outcome,
       optionalText(visit.invoiceId), optionalText(visit.note), optionalText(visit.completedAt)});
}

// Only the document is written. The checks in invariants.cpp subtract a posted voucher from the
// customer's balance and add one with source 'manager_hq' to the treasury, so the matching moves
// belong in the same transaction.
Result<Ok> insertVoucher(Database& db, const VoucherRow& voucher) {
  return db.execute(
      "INSERT INTO payment_vouchers (id, company_id, voucher_number, business_date, customer_id,"
      " customer_name_snapshot, collected_by_user_id, collected_by_name_snapshot, source,"
      " currency, amount_minor, exchange_rate_at_collection, status, notes)"
      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'posted', ?)",
      {voucher.id, voucher.companyId, optionalText(voucher.voucherNumber),
       optionalText(voucher.businessDate), voucher.customerId, voucher.customerName,
       voucher.collectedBy, voucher.collectedByName, voucher.source, voucher.currency,
       voucher.amount, voucher.exchangeRate, optionalText(voucher.notes)});
}

// None of the sums in invariants.cpp reads this table, so for those checks an expense needs no
// matching move of a running figure.
Result<Ok> insertExpense(Database& db, const ExpenseRow& expense) {
  return db.execute(
      "INSERT INTO driver_expenses (id, company_id, driver_id, business_date,"
      " category, description, currency, amount_minor, status)"
      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'posted')",
      {expense.id, expense.companyId, expense.driverId, optionalText(expense.businessDate),
       expense.category, expense.description, expense.currency, expense.amount});
}

// The lookup leaves the company out on purpose of its answer: no value means the id is free in
// that table, a value names the owner, and the caller can compare it with its own company.
Result<std::optional<std::string>> companyOfRow(Database& db, std::string_view table,
                                                const std::string& id) {
  // SQL cannot bind a table name, so it is joined into the text; only the id is bound.
  auto found = db.column("SELECT company_id FROM " + std::string(table) + " WHERE id = ?", {id});
  if (!found) return found.error();
  if (found.value().empty()) return std::optional<std::string>();
  // A row whose company is not text yields an empty string, which still differs from "no such
  // row".
  const auto* company = std::get_if<std::string>(&found.value().front());
  return std::optional<std::string>(company != nullptr ? *company : std::string());
}

namespace {

// The column assignments of the fields that are given, in one fixed order.
void customerAssignments(const CustomerFields& f, std::vector<std::string>& columns,
                         std::vector<SqlValue>& values) {
  // Each given field adds to both lists together, so entry i of one belongs to entry i of the
  // other. The column names end up in the SQL text and must stay literals.
  const auto text = [&](const char* column, const std::optional<std::string>& value) {
    if (!value) return;
    columns.emplace_back(column);
    values.emplace_back(*value);
  };
  text("name", f.name);
  text("owner_name", f.ownerName);
  text("area", f.area);
  text("phone", f.phone);
  text("currency", f.currency);
  text("assigned_driver_id", f.assignedDriverId);
  text("notes", f.notes);
  text("visit_days", f.visitDays);
  // Two levels are told apart: an unset outer value leaves the limit alone, a set outer value with
  // nothing inside binds NULL, and an inner 0 is stored as 0.
  if (f.creditLimit) {
    columns.emplace_back("credit_limit_minor");
    values.push_back(optionalInteger(*f.creditLimit));
  }
  // Latitude and longitude are independent; giving one alone changes only that column.
  if (f.lat) {
    columns.emplace_back("lat");
    values.emplace_back(*f.lat);
  }
  if (f.lng) {
    columns.emplace_back("lng");
    values.emplace_back(*f.lng);
  }
  if (f.sortOrder) {
    columns.emplace_back("sort_order");
    values.emplace_back(*f.sortOrder);
  }
  // This tests whether the field was given, not its value, so a given false is written as 0.
  if (f.isActive) {
    columns.emplace_back("is_active");
    values.push_back(flag(*f.isActive));
  }
}

}  // namespace

// The opening balance fills both balance columns, because a customer without documents must have
// them equal for the balance check. Fields not given are left out of the statement and take the
// table's defaults.
Result<Ok> insertCustomer(Database& db, const std::string& companyId, const std::string& id,
                          const CustomerFields& fields, std::int64_t openingBalance) {
  std::vector<std::string> columns = {"id", "company_id", "balance_minor", "opening_balance_minor"};
  std::vector<SqlValue> values = {id, companyId, openingBalance, openingBalance};
  customerAssignments(fields, columns, values);
  std::string sql = "INSERT INTO customers (";
  std::string marks;
  // With only a name given, this yields five columns, the four fixed ones and name, and the marks
  // "?, ?, ?, ?, ?".
  for (std::size_t i = 0; i < columns.size(); ++i) {
    sql += (i == 0 ? "" : ", ") + columns[i];
    marks += i == 0 ? "?" : ", ?";
  }
  return db.execute(sql + ") VALUES (" + marks + ")", values);
}

// Neither balance column can be changed this way, as the shared helper does not know them.
Result<Ok> updateCustomer(Database& db, const std::string& companyId, const std::string& id,
                          const CustomerFields& fields) {
  std::vector<std::string> columns;
  std::vector<SqlValue> values;
  customerAssignments(fields, columns, values);
  // With no field given, the SET list would be empty and the SQL invalid, so this counts as
  // success without a statement.
  if (columns.empty()) return Ok{};
  std::string sql = "UPDATE customers SET ";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    sql += (i == 0 ? "" : ", ") + columns[i] + " = ?";
  }
  // The keys are added last because their marks follow those of the SET list: for name and phone
  // the values run name, phone, company, id.
  values.emplace_back(companyId);
  values.emplace_back(id);
  return db.execute(sql + " WHERE company_id = ? AND id = ?", values);
}

}  // namespace zelvora::backend::store
