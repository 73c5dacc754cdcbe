#pragma once

// Inserts and updates of catalogued tables. The callers check rights and columns first;
// these only write, inside the caller's transaction, and answer the written rows.

#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "backend/store/database.h"
#include "backend/store/read_query.h"
#include "backend/store/values.h"
#include "common/result.h"

namespace zelvora::backend::store {

// Inserts each row (missing columns take their defaults) and answers the stored rows,
// in the `returning` columns (only their ids when the list is empty).
Result<nlohmann::json> insertRows(Database& db, const TableDef& table,
                                  const std::vector<ColumnValues>& rows,
                                  const std::vector<const ColumnDef*>& returning);

// Sets the values on every row the where-list matches, moving updated_at, and answers
// the changed rows in the `returning` columns (only their ids when the list is empty).
Result<nlohmann::json> updateRows(Database& db, const TableDef& table, const ColumnValues& values,
                                  const Where& where,
                                  const std::vector<const ColumnDef*>& returning);

}  // namespace zelvora::backend::store
