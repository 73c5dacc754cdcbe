#include "backend/store/ledger_store.h"

#include "backend/core/crypto.h"

namespace zelvora::backend::store {

namespace {

// Runs a query expected to answer at most one row and hands the row to `read`.
template <typename Row, typename Read>
Result<std::optional<Row>> oneRow(Database& db, std::string_view sql,
                                  const std::vector<SqlValue>& binds, Read read) {
  auto statement = db.prepare(sql);
  if (!statement) return statement.error();
  if (auto bound = statement.value().bindAll(binds); !bound) return bound.error();
  auto row = statement.value().step();
  if (!row) return row.error();
  if (!row.value()) return std::optional<Row>();
  return std::optional<Row>(read(statement.value()));
}

std::optional<double> optionalReal(const Statement& row, int index) {
  const auto value = row.column(index);
  if (const auto* real = std::get_if<double>(&value)) return *real;
  if (const auto* integer = std::get_if<std::int64_t>(&value)) {
    return static_cast<double>(*integer);
  }
  return std::nullopt;
}

}  // namespace

Result<std::optional<AppliedMutation>> findAppliedMutation(Database& db,
                                                           const std::string& mutationId) {
  return oneRow<AppliedMutation>(
      db,
      "SELECT company_id, actor_user_id, entity_type, result FROM applied_mutations"
      " WHERE mutation_id = ?",
      {mutationId}, [](const Statement& row) {
        auto result = nlohmann::json::parse(row.text(3), nullptr, false);
        return AppliedMutation{row.text(0), row.text(1), row.text(2),
                               result.is_discarded() ? nlohmann::json::object() : result};
      });
}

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

Result<std::optional<CustomerRow>> findCustomer(Database& db, const std::string& companyId,
                                                const std::string& customerId) {
  return oneRow<CustomerRow>(
      db,
      "SELECT id, name, area, currency, balance_minor, assigned_driver_id FROM customers"
      " WHERE company_id = ? AND id = ? AND deleted_at IS NULL",
      {companyId, customerId}, [](const Statement& row) {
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

Result<std::int64_t> nextInvoiceNumber(Database& db, const std::string& companyId) {
  auto largest = db.column(
      "SELECT MAX(1000, COALESCE(MAX(invoice_number), 0)) FROM invoices"
      " WHERE company_id = ?",
      {companyId});
  if (!largest) return largest.error();
  const auto* number =
      largest.value().empty() ? nullptr : std::get_if<std::int64_t>(&largest.value().front());
  return (number != nullptr ? *number : 1000) + 1;
}

Result<std::optional<std::int64_t>> invoiceNumberOf(Database& db, const std::string& companyId,
                                                    const std::string& invoiceId) {
  return oneRow<std::int64_t>(
      db, "SELECT invoice_number FROM invoices WHERE company_id = ? AND id = ?",
      {companyId, invoiceId}, [](const Statement& row) { return row.integer(0); });
}

Result<Ok> moveCustomerBalance(Database& db, const std::string& companyId,
                               const std::string& customerId, std::int64_t delta) {
  auto moved = db.run(
      "UPDATE customers SET balance_minor = balance_minor + ? WHERE company_id = ? AND id = ?",
      {delta, companyId, customerId});
  if (!moved) return moved.error();
  return Ok{};
}

Result<Ok> moveStock(Database& db, const std::string& companyId, const std::string& productId,
                     bool byWeight, std::int64_t delta, const std::string& reason,
                     const std::string& invoiceId) {
  if (delta == 0) return Ok{};
  auto moved = db.run(byWeight ? "UPDATE products SET warehouse_weight_milli ="
                                 " warehouse_weight_milli + ? WHERE company_id = ? AND id = ?"
                               : "UPDATE products SET warehouse_base_pieces ="
                                 " warehouse_base_pieces + ? WHERE company_id = ? AND id = ?",
                      {delta, companyId, productId});
  if (!moved) return moved.error();
  auto logged = db.run(
      "INSERT INTO stock_movements (company_id, product_id, reason, invoice_id,"
      " base_pieces, weight_milli) VALUES (?, ?, ?, ?, ?, ?)",
      {companyId, productId, reason, invoiceId, byWeight ? std::int64_t{0} : delta,
       byWeight ? delta : std::int64_t{0}});
  if (!logged) return logged.error();
  return Ok{};
}

Result<Ok> addToTreasury(Database& db, const std::string& companyId, const std::string& currency,
                         std::int64_t amount) {
  auto added = db.run(currency == "USD"
                          ? "UPDATE companies SET usd_treasury_cents = usd_treasury_cents + ?"
                            " WHERE id = ?"
                          : "UPDATE companies SET syp_treasury = syp_treasury + ? WHERE id = ?",
                      {amount, companyId});
  if (!added) return added.error();
  return Ok{};
}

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
