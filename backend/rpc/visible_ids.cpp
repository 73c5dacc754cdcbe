/*
 * Runs one query shape over four tables and gathers the ids into a JSON object with one array per
 * table. The first failing read ends the whole call, so no partial answer is returned.
 */
#include "backend/rpc/visible_ids.h"

#include "backend/auth/row_rules.h"
#include "backend/store/table_reader.h"

namespace zelvora::backend::rpc {

Result<nlohmann::json> visibleIds(store::Database& db, const auth::Principal& principal) {
  nlohmann::json answer = nlohmann::json::object();
  const std::pair<const char*, const char*> lists[] = {{"customers", "customer_ids"},
                                                       {"products", "product_ids"},
                                                       {"product_groups", "group_ids"},
                                                       {"user_profiles", "user_ids"}};
  for (const auto& [tableName, key] : lists) {
    const auto* table = store::findTable(tableName);
    store::ReadQuery query;
    query.table = table;
    query.columns = {table->column("id")};
    query.where = auth::readScope(principal, *table);
    // Narrows the caller's own read scope further; both conditions must hold for an id to be
    // listed.
    query.where.require({table->column("deleted_at"), store::Comparison::IsNull, {}, false});
    query.order = {{table->column("id"), false, std::nullopt}};
    auto rows = store::readRows(db, query);
    if (!rows) return rows.error();
    auto ids = nlohmann::json::array();
    for (const auto& row : rows.value()) ids.push_back(row["id"]);
    // Set even when no row matched, so each key is present with at least an empty array.
    answer[key] = std::move(ids);
  }
  return answer;
}

}  // namespace zelvora::backend::rpc
