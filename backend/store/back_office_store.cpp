/*
 * Builds and runs the SQL for back-office rows: an insert and an update driven by a column list,
 * and fixed statements for shop requests, the route plan and product stock. Values are bound as
 * parameters, while table and column names are joined into the SQL text. No transaction is opened
 * here, so functions that run several statements rely on the caller's to undo the earlier ones
 * when a later one fails. A database error is handed back at once.
 */
#include "backend/store/back_office_store.h"

namespace zelvora::backend::store {

namespace {

// The company column of a table: companies are their own company.
std::string_view companyColumn(std::string_view table) {
  return table == "companies" ? "id" : "company_id";
}

}  // namespace

Result<Ok> insertRow(Database& db, std::string_view table, const std::string& companyId,
                     const std::string& id, const Assignments& values) {
  // Columns, marks and binds grow in step, id and company first. A single assignment to "name"
  // gives "(id, company_id, name) VALUES (?, ?, ?)" with three binds.
  std::string columns = "id, company_id";
  std::string marks = "?, ?";
  std::vector<SqlValue> binds = {id, companyId};
  for (const auto& [column, value] : values) {
    columns += ", " + column;
    marks += ", ?";
    binds.push_back(value);
  }
  return db.execute(
      "INSERT INTO " + std::string(table) + " (" + columns + ") VALUES (" + marks + ")", binds);
}

Result<bool> updateRow(Database& db, std::string_view table, const std::string& companyId,
                       const std::string& id, const Assignments& values) {
  // An empty SET list is not valid SQL, so this answers true without looking whether the row
  // exists.
  if (values.empty()) return true;
  std::string sql = "UPDATE " + std::string(table) + " SET ";
  std::vector<SqlValue> binds;
  for (const auto& [column, value] : values) {
    // binds is still empty at the first assignment, so only later ones get a comma; the push has
    // to stay after this line.
    sql += (binds.empty() ? "" : ", ") + column + " = ?";
    binds.push_back(value);
  }
  sql += " WHERE " + std::string(companyColumn(table)) + " = ? AND id = ?";
  binds.emplace_back(companyId);
  binds.emplace_back(id);
  auto changed = db.run(sql, binds);
  if (!changed) return changed.error();
  // SQLite counts a matched row even when the new values equal the old ones, so false means no row
  // had this company and id.
  return changed.value() > 0;
}

Result<std::optional<std::string>> shopRequestStatus(Database& db, const std::string& companyId,
                                                     const std::string& id) {
  auto found = db.column("SELECT status FROM shop_requests WHERE company_id = ? AND id = ?",
                         {companyId, id});
  if (!found) return found.error();
  // No row gives an empty optional; a row whose status is NULL gives an empty string instead.
  if (found.value().empty()) return std::optional<std::string>();
  const auto* status = std::get_if<std::string>(&found.value().front());
  return std::optional<std::string>(status != nullptr ? *status : "");
}

Result<Ok> appendPlanStop(Database& db, const std::string& companyId, const std::string& driverId,
                          const std::string& customerId, std::int64_t weekday) {
  // The new position is one past the day's highest: after stops at 0, 1 and 4 it is 5, and on a
  // day without stops it is 0.
  return db.execute(
      "INSERT INTO route_plan_stops (id, company_id, driver_id, customer_id, weekday, position)"
      " SELECT ?, ?, ?, ?, ?, COALESCE(MAX(position) + 1, 0) FROM route_plan_stops"
      " WHERE company_id = ? AND driver_id = ? AND weekday = ?"
      " AND NOT EXISTS (SELECT 1 FROM route_plan_stops WHERE company_id = ? AND driver_id = ?"
      " AND weekday = ? AND customer_id = ?)",
      {"rps_" + driverId + "_" + std::to_string(weekday) + "_" + customerId, companyId, driverId,
       customerId, weekday, companyId, driverId, weekday, companyId, driverId, weekday,
       customerId});
}

Result<Ok> replaceRouteDay(Database& db, const std::string& companyId, const std::string& driverId,
                           std::int64_t weekday, const std::vector<PlanStop>& stops) {
  // The old stops go first, so that a stop kept under the same id can be inserted again. An empty
  // list simply clears the day.
  auto cleared = db.execute(
      "DELETE FROM route_plan_stops WHERE company_id = ? AND driver_id = ? AND weekday = ?",
      {companyId, driverId, weekday});
  if (!cleared) return cleared;
  for (const auto& stop : stops) {
    auto added = db.execute(
        "INSERT INTO route_plan_stops (id, company_id, driver_id, customer_id,"
        " weekday, position) VALUES (?, ?, ?, ?, ?, ?)",
        {stop.id, companyId, driverId, stop.customerId, weekday, stop.position});
    if (!added) return added;
  }
  return Ok{};
}

Result<Ok> countStock(Database& db, const std::string& companyId, const std::string& productId,
                      std::optional<std::int64_t> basePieces,
                      std::optional<std::int64_t> weightMilli) {
  // A missing count is bound as NULL, and COALESCE then keeps the stored value.
  auto set = db.execute(
      "UPDATE products SET warehouse_base_pieces = COALESCE(?, warehouse_base_pieces),"
      " warehouse_weight_milli = COALESCE(?, warehouse_weight_milli)"
      " WHERE company_id = ? AND id = ?",
      {basePieces ? SqlValue(*basePieces) : SqlValue(nullptr),
       weightMilli ? SqlValue(*weightMilli) : SqlValue(nullptr), companyId, productId});
  if (!set) return set;
  // Runs after the update because it copies the stock back from the product. With 12 pieces and
  // weight 5000 stored, counting only 40 pieces logs 40 and 5000: the resulting totals, not the
  // difference.
  return db.execute(
      "INSERT INTO stock_movements (company_id, product_id, reason, base_pieces,"
      " weight_milli) SELECT company_id, id, 'count', warehouse_base_pieces,"
      " warehouse_weight_milli FROM products WHERE company_id = ? AND id = ?",
      {companyId, productId});
}

}  // namespace zelvora::backend::store
