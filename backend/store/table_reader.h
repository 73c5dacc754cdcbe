#pragma once

// Runs reads described by a ReadQuery and answers rows as JSON objects, with embedded
// children as arrays in their order column.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "backend/store/database.h"
#include "backend/store/read_query.h"
#include "common/result.h"

namespace zelvora::backend::store {

// A JSON array of the matching rows.
Result<nlohmann::json> readRows(Database& db, const ReadQuery& query);

// How many rows match the query's where-list, whatever its limit and offset.
Result<std::int64_t> countRows(Database& db, const ReadQuery& query);

// The whole row of the table with this id, or nothing.
Result<std::optional<nlohmann::json>> readRowById(Database& db, const TableDef& table,
                                                  std::string_view id);

}  // namespace zelvora::backend::store
