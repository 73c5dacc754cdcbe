/*
 * Looks up the rows a mutation needs, moves the running figures and records what was applied.
 * Lookups go through oneRow, which keeps a database error, no row and a found row apart. Balances,
 * stock and treasuries all change through moveFigure, which adds and checks the range in one
 * UPDATE. No transaction is opened here, so the caller has to hold one around a figure's move and
 * the documents that explain it.
 */
#include "backend/store/ledger_store.h"

#include "backend/core/crypto.h"

namespace zelvora::backend::store {

namespace {

// Runs a query expected to answer at most one row and hands the row to `read`.
template <typename Row, typename Read>
Result<std::optional<Row>> oneRow(Database& db, std::string_view sql,
                                  const std::vector<SqlValue>& binds, Read read) {
  // Only the first row is fetched, so the query has to be specific enough by itself.
  auto statement = db.prepare(sql);
  if (!statement) return statement.error();
  if (auto bound = statement.value().bindAll(binds); !bound) return bound.error();
  auto row = statement.value().step();
  if (!row) return row.error();
  if (!row.value()) return std::optional<Row>();
  // The statement ends with this function, so `read` must return values that do not point into the
  // row.
  return std::optional<Row>(read(statement.value()));
}

// The devices count exactly within ±(2^53 − 1); a running figure beyond it would be wrong on
// every device for good, so no change may take one there.
constexpr std::int64_t kSafeLimit = 9'007'199'254'740'991;

// Names one running figure. Table and column are joined into SQL text, so they must be fixed names
// from this code; the views do not own their text, which literals satisfy.
struct Figure {
  std::string_view table;
  std::string_view column;
  std::string_view what;  // for the refusal
};

// The row a figure belongs to: by company and id, or (a company's own) by id alone, with
// its placeholders numbered from `first`.
std::string rowOf(std::size_t keys, int first) {
  // Two keys with first 2 give " WHERE company_id = ?2 AND id = ?3"; one key with first 1 gives "
  // WHERE id = ?1".
  std::string where = keys == 2 ? " WHERE company_id = ?" : " WHERE id = ?";
  where.append(std::to_string(first));
  if (keys == 2) where.append(" AND id = ?").append(std::to_string(first + 1));
  return where;
}

// Adds `delta` to the figure of the row that `keys` name, in the statement itself: a sum
// that would leave the safe range changes nothing and is refused. A row that does not exist
// is left alone, as before.
Result<Ok> moveFigure(Database& db, const Figure& figure, std::int64_t delta,
                      const std::vector<SqlValue>& keys) {
  // The row's own id is the last key in both shapes, so the message names the customer, product or
  // company itself. The key list must not be empty.
  const auto refused = [&] {
    const auto* id = std::get_if<std::string>(&keys.back());
    std::string message = "AMOUNT_OUT_OF_RANGE: the ";
    message.append(figure.what).append(" ").append(id != nullptr ? *id : std::string());
    message.append(" would leave ±9007199254740991");
    return fault(Fault::OutOfRange, std::move(message));
  };
  // The widest move inside the range goes from one end to the other, exactly twice the limit, so a
  // larger delta cannot fit. Refusing it first also keeps the addition in SQL clear of 64-bit
  // overflow.
  if (delta > 2 * kSafeLimit || delta < -2 * kSafeLimit) return refused();
  const std::string column(figure.column);
  // The delta is ?1 and the keys start at ?2, so the limit comes after them: ?4 with two keys, ?3
  // with one.
  const std::string limit = std::string("?").append(std::to_string(keys.size() + 2));
  // For a customer this becomes: UPDATE customers SET balance_minor = balance_minor + ?1 WHERE
  // company_id = ?2 AND id = ?3 AND balance_minor + ?1 BETWEEN -?4 AND ?4. Testing and adding in
  // one statement leaves no gap in which the figure could change.
  std::string sql = "UPDATE ";
  sql.append(figure.table).append(" SET ").append(column).append(" = ").append(column);
  sql.append(" + ?1").append(rowOf(keys.size(), 2)).append(" AND ").append(column);
  sql.append(" + ?1 BETWEEN -").append(limit).append(" AND ").append(limit);
  std::vector<SqlValue> binds{delta};
  binds.insert(binds.end(), keys.begin(), keys.end());
  binds.emplace_back(kSafeLimit);
  auto moved = db.run(sql, binds);
  if (!moved) return moved.error();
  if (moved.value() > 0) return Ok{};
  // No changed row can mean a missing row or a refused sum, so a second query tells them apart. It
  // has no delta, hence its marks start at 1.
  std::string exists = "SELECT 1 FROM ";
  exists.append(figure.table).append(rowOf(keys.size(), 1));
  auto found = db.column(exists, keys);
  if (!found) return found.error();
  if (found.value().empty()) return Ok{};
  return refused();
}

// A whole number may come back as an integer, so 15 is read as 15.0; NULL or text gives no value.
std::optional<double> optionalReal(const Statement& row, int index) {
  const auto value = row.column(index);
  if (const auto* real = std::get_if<double>(&value)) return *real;
  if (const auto* integer = std::get_if<std::int64_t>(&value)) {
    return static_cast<double>(*integer);
  }
  return std::nullopt;
}

}  // namespace

// The search uses the mutation id alone. Company and actor are returned with the result so that
// the caller can compare them with the present ones.
Result<std::optional<AppliedMutation>> findAppliedMutation(Database& db,
                                                           const std::string& mutationId) {
  return oneRow<AppliedMutation>(
      db,
      "SELECT company_id, actor_user_id, entity_type, result FROM applied_mutations"
      " WHERE mutation_id = ?",
      {mutationId}, [](const Statement& row) {
        // Parsing runs without exceptions; text that is not valid JSON becomes an empty object,
        // and the mutation still counts as applied.
        auto result = nlohmann::json::parse(row.text(3), nullptr, false);
        return AppliedMutation{row.text(0), row.text(1), row.text(2),
                               result.is_discarded() ? nlohmann::json::object() : result};
      });
}

// The result is stored as JSON text, the form findAppliedMutation parses back. There is no
// conflict clause, so look the id up first.
Result<Ok> recordAppliedMutation(Database& db, const std::string& mutationId,
                                 const AppliedMutation& applied, const std::string& entityId) {
  auto inserted = db.run(
      "INSERT INTO applied_mutations (mutation_id, company_id, actor_user_id, entity_type,"
      " entity_id, result) VALUES (?, ?, ?, ?, ?, ?)",
      {mutationId, applied.companyId, applied.actorUserId, applied.entityType, entityId,
       applied.result.dump()});
  if (!inserted) return inserted.error();
  return Ok{};
}

// A customer marked as deleted gives no value, the same as an unknown id or one of another
// company.
Result<std::optional<CustomerRow>> findCustomer(Database& db, const std::string& companyId,
                                                const std::string& customerId) {
  return oneRow<CustomerRow>(
      db,
      "SELECT id, name, area, currency, balance_minor, assigned_driver_id FROM customers"
      " WHERE company_id = ? AND id = ? AND deleted_at IS NULL",
      {companyId, customerId}, [](const Statement& row) {
        // Columns are read by position into the struct's order, so the SELECT list and this list
        // must change together.
        return CustomerRow{row.text(0), row.text(1),    row.text(2),
                           row.text(3), row.integer(4), row.text(5)};
      });
}

Result<std::optional<UserRow>> findUser(Database& db, const std::string& companyId,
                                        const std::string& userId) {
  return oneRow<UserRow>(
      db,
      "SELECT id, role, full_name, can_override_price, max_override_percent, can_add_customers,"
      " can_update_shop_gps FROM user_profiles"
      " WHERE company_id = ? AND id = ? AND deleted_at IS NULL",
      {companyId, userId}, [](const Statement& row) {
        // The override percentage stays optional, which keeps "none set" apart from a set 0.
        return UserRow{row.text(0),         row.text(1),          row.text(2),
                       row.integer(3) != 0, optionalReal(row, 4), row.integer(5) != 0,
                       row.integer(6) != 0};
      });
}

Result<std::optional<ProductRow>> findProduct(Database& db, const std::string& companyId,
                                              const std::string& productId) {
  return oneRow<ProductRow>(
      db,
      "SELECT id, sale_mode FROM products WHERE company_id = ? AND id = ? AND deleted_at IS NULL",
      {companyId, productId}, [](const Statement& row) {
        return ProductRow{row.text(0), row.text(1)};
      });
}

// Without invoices the answer is 1001, and a largest number of 1500 gives 1501. The inner COALESCE
// is needed because the outer MAX would return NULL if given one. The number is only read, not
// reserved, so the invoice must be inserted under the same write lock.
Result<std::int64_t> nextInvoiceNumber(Database& db, const std::string& companyId) {
  // One step down the partial index of numbers (its condition repeated, so that it applies),
  // however many invoices the company has: this runs inside every sale's write lock.
  auto largest = db.column(
      "SELECT MAX(1000, COALESCE(MAX(invoice_number), 0)) FROM invoices"
      " WHERE company_id = ? AND invoice_number > 0",
      {companyId});
  if (!largest) return largest.error();
  const auto* number =
      largest.value().empty() ? nullptr : std::get_if<std::int64_t>(&largest.value().front());
  return (number != nullptr ? *number : 1000) + 1;
}

// The seller is part of the condition, so an invoice of another driver looks the same as none.
Result<std::optional<std::int64_t>> invoiceNumberOf(Database& db, const std::string& companyId,
                                                    const std::string& invoiceId,
                                                    const std::string& sellerId) {
  return oneRow<std::int64_t>(
      db, "SELECT invoice_number FROM invoices WHERE company_id = ? AND id = ? AND driver_id = ?",
      {companyId, invoiceId, sellerId}, [](const Statement& row) { return row.integer(0); });
}

// The delta is signed as in the balance check: net less paid for an invoice, minus the amount for
// a voucher.
Result<Ok> moveCustomerBalance(Database& db, const std::string& companyId,
                               const std::string& customerId, std::int64_t delta) {
  return moveFigure(db, {"customers", "balance_minor", "balance of customer"}, delta,
                    {companyId, customerId});
}

// The figure moves first and the log row follows, so a refused move leaves no movement behind.
// Both are needed, since the stock check adds up the log from the last count.
Result<Ok> moveStock(Database& db, const std::string& companyId, const std::string& productId,
                     bool byWeight, std::int64_t delta, const std::string& reason,
                     const std::string& invoiceId) {
  // A move of nothing changes no figure and needs no log row.
  if (delta == 0) return Ok{};
  auto moved =
      moveFigure(db,
                 byWeight ? Figure{"products", "warehouse_weight_milli", "stock of product"}
                          : Figure{"products", "warehouse_base_pieces", "stock of product"},
                 delta, {companyId, productId});
  if (!moved) return moved.error();
  // One of the two amounts gets the delta and the other 0: -500 by weight is logged as 0 pieces
  // and -500 weight.
  auto logged = db.run(
      "INSERT INTO stock_movements (company_id, product_id, reason, invoice_id,"
      " base_pieces, weight_milli) VALUES (?, ?, ?, ?, ?, ?)",
      {companyId, productId, reason, invoiceId, byWeight ? std::int64_t{0} : delta,
       byWeight ? delta : std::int64_t{0}});
  if (!logged) return logged.error();
  return Ok{};
}

// Any currency other than "USD" goes to the SYP column, so the caller must pass a known code. A
// company is found by its id alone, hence the single key.
Result<Ok> addToTreasury(Database& db, const std::string& companyId, const std::string& currency,
                         std::int64_t amount) {
  return moveFigure(db,
                    currency == "USD"
                        ? Figure{"companies", "usd_treasury_cents", "treasury of company"}
                        : Figure{"companies", "syp_treasury", "treasury of company"},
                    amount, {companyId});
}

// Each active manager gets a notice of their own. A company without one is no error: nothing is
// written and the call succeeds.
Result<Ok> notifyManagers(Database& db, const std::string& companyId, const ManagerNotice& notice,
                          std::int64_t nowMs) {
  auto managers = db.column(
      "SELECT id FROM user_profiles WHERE company_id = ? AND role = 'manager' AND is_active = 1"
      " AND deleted_at IS NULL",
      {companyId});
  if (!managers) return managers.error();
  for (const auto& manager : managers.value()) {
    const auto* id = std::get_if<std::string>(&manager);
    if (id == nullptr) continue;
    // A new id is made for each recipient, as the same notice is stored once per manager. A
    // failure here leaves the earlier notices for the caller's transaction to undo.
    auto inserted = db.run(
        "INSERT INTO notifications (id, company_id, recipient_user_id, kind, title, body,"
        " entity_type, entity_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {newUuidV7(nowMs), companyId, *id, notice.kind, notice.title, notice.body,
         notice.entityType, notice.entityId});
    if (!inserted) return inserted.error();
  }
  return Ok{};
}

}  // namespace zelvora::backend::store
