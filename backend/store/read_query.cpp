/*
 * Joins lists of row conditions and builds an equality condition from a column's name.
 */
#include "backend/store/read_query.h"

namespace zelvora::backend::store {

void Where::add(const Where& other) {
  // Every group must match, so one side that matches nothing decides the whole.
  nothing = nothing || other.nothing;
  groups.insert(groups.end(), other.groups.begin(), other.groups.end());
}

Condition equals(const TableDef& table, std::string_view column, SqlValue value) {
  return Condition{table.column(column), Comparison::Eq, {std::move(value)}, false};
}

}  // namespace zelvora::backend::store
