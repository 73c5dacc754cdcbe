#pragma once

// Pieces of SQL text shared by the store's readers and writers. Names always come from
// the catalogue; values always become bound parameters.

#include <string>
#include <string_view>
#include <vector>

#include "backend/store/database.h"
#include "backend/store/read_query.h"

namespace zelvora::backend::store {

std::string quoted(std::string_view identifier);

// " WHERE ..." (or nothing) for the where-list, appending its operands to `binds`.
std::string whereClause(const Where& where, std::vector<SqlValue>& binds);

std::string columnList(const std::vector<const ColumnDef*>& columns);

// Appends the pieces in order.
void append(std::string& sql, std::initializer_list<std::string_view> pieces);

}  // namespace zelvora::backend::store
