#pragma once

// The rows of an insert or update body, checked against the table's columns and
// converted to stored values.

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "backend/store/catalog.h"
#include "backend/store/table_writer.h"
#include "common/result.h"

namespace zelvora::backend::rest {

// An insert body: one object or an array of objects. With a `columns` parameter
// ("a,b" or "\"a\",\"b\""), only those members are taken.
Result<std::vector<store::ColumnValues>> insertRowsOfBody(
    const store::TableDef& table, std::string_view body, const std::optional<std::string>& columns);

// The columns a set of rows writes, each once.
std::vector<const store::ColumnDef*> writtenColumns(const std::vector<store::ColumnValues>& rows);

}  // namespace zelvora::backend::rest
