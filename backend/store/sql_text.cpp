/*
 * Builds the SQL fragments from which queries are put together. A where-list is an AND of groups,
 * each an OR of conditions. Every operand is pushed to binds as its "?" is written, so the two
 * orders agree, and callers must add their own later values after these.
 */
#include "backend/store/sql_text.h"

namespace zelvora::backend::store {

namespace {

std::string conditionSql(const Condition& condition, std::vector<SqlValue>& binds) {
  const std::string column = quoted(condition.column->name);
  std::string sql;
  const auto binary = [&](std::string_view op) {
    // at() throws if a comparison comes without its operand.
    binds.push_back(condition.operands.at(0));
    return column + " " + std::string(op) + " ?";
  };
  switch (condition.comparison) {
    case Comparison::Eq:
      sql = binary("=");
      break;
    case Comparison::Neq:
      sql = binary("<>");
      break;
    case Comparison::Gt:
      sql = binary(">");
      break;
    case Comparison::Gte:
      sql = binary(">=");
      break;
    case Comparison::Lt:
      sql = binary("<");
      break;
    case Comparison::Lte:
      sql = binary("<=");
      break;
    case Comparison::In:
      // Membership in an empty list is false for every row, so the negated form, NOT (0), holds
      // for every row.
      if (condition.operands.empty()) {
        sql = "0";
        break;
      }
      sql = column + " IN (";
      for (std::size_t i = 0; i < condition.operands.size(); ++i) {
        sql += i == 0 ? "?" : ", ?";
        binds.push_back(condition.operands[i]);
      }
      sql += ")";
      break;
    case Comparison::IsNull:
      sql = column + " IS NULL";
      break;
    case Comparison::IsTrue:
      // IS yields false for NULL where = would yield NULL, so a negated IsTrue also matches rows
      // whose column is NULL.
      sql = column + " IS 1";
      break;
    case Comparison::IsFalse:
      sql = column + " IS 0";
      break;
  }
  return condition.negated ? "NOT (" + sql + ")" : sql;
}

}  // namespace

std::string quoted(std::string_view identifier) {
  std::string out = "\"";
  out.append(identifier).append("\"");
  return out;
}

// Groups {a = 1, b = 2} and {c = 3} give WHERE ("a" = ? OR "b" = ?) AND ("c" = ?), with binds 1,
// 2, 3. With `nothing` set, no row matches and binds is left untouched.
std::string whereClause(const Where& where, std::vector<SqlValue>& binds) {
  if (where.nothing) return " WHERE 0";
  std::string sql;
  for (const auto& group : where.groups) {
    sql += sql.empty() ? " WHERE (" : " AND (";
    if (group.empty()) sql += "0";  // an OR of nothing holds for no row
    for (std::size_t i = 0; i < group.size(); ++i) {
      if (i > 0) sql += " OR ";
      sql += conditionSql(group[i], binds);
    }
    sql += ")";
  }
  return sql;
}

void append(std::string& sql, std::initializer_list<std::string_view> pieces) {
  for (const auto piece : pieces) sql.append(piece);
}

std::string columnList(const std::vector<const ColumnDef*>& columns) {
  std::string sql;
  for (const auto* column : columns) {
    if (!sql.empty()) sql += ", ";
    sql += quoted(column->name);
  }
  return sql;
}

}  // namespace zelvora::backend::store
