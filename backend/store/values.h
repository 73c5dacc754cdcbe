#pragma once

// Conversions between what clients send and answer (query texts, JSON values) and what
// the database stores, by column type.

#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>
#include <vector>

#include "backend/store/catalog.h"
#include "backend/store/database.h"
#include "common/result.h"

namespace zelvora::backend::store {

// A filter operand as written in a query string.
Result<SqlValue> valueFromText(const ColumnDef& column, std::string_view text);

// A value written in a request body; null stays null.
Result<SqlValue> valueFromJson(const ColumnDef& column, const nlohmann::json& value);

using ColumnValues = std::vector<std::pair<const ColumnDef*, SqlValue>>;

// An object's members as the values of the table's columns; a member that is not a
// column of the table fails (Fault::UnknownBodyColumn).
Result<ColumnValues> columnValuesOf(const TableDef& table, const nlohmann::json& object);

// The error of a written member that is not a column of the table.
Error unknownBodyColumn(const TableDef& table, std::string_view name);

// A stored value as the answer carries it.
nlohmann::json jsonFromValue(const ColumnDef& column, const SqlValue& value);

}  // namespace zelvora::backend::store
