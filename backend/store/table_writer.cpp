/*
 * Builds INSERT and UPDATE statements from catalogue columns and answers the written rows as JSON.
 * Column names go into the SQL quoted, while values travel as "?" marks with a parallel list of
 * binds, so the order of marks and binds must agree. Both writers end in a RETURNING clause and
 * hand the statement to collect, which turns the result rows into objects.
 */
#include "backend/store/table_writer.h"

#include "backend/store/sql_text.h"
#include "backend/store/values.h"

namespace zelvora::backend::store {

namespace {

using nlohmann::json;

std::vector<const ColumnDef*> returnedColumns(const TableDef& table,
                                              const std::vector<const ColumnDef*>& returning) {
  if (!returning.empty()) return returning;
  return {table.column("id")};
}

// Result column i is read as columns[i], so the SQL must return exactly these columns in this
// order; both callers build RETURNING from the same list. Rows are appended to `into`, which lets
// insertRows gather several statements in one array.
Result<json> collect(Database& db, const std::string& sql, const std::vector<SqlValue>& binds,
                     const std::vector<const ColumnDef*>& columns, json& into) {
  auto statement = db.prepare(sql);
  if (!statement) return statement.error();
  if (auto bound = statement.value().bindAll(binds); !bound) return bound.error();
  while (true) {
    auto more = statement.value().step();
    if (!more) return more.error();
    if (!more.value()) break;
    json row = json::object();
    for (std::size_t i = 0; i < columns.size(); ++i) {
      row[std::string(columns[i]->name)] =
          jsonFromValue(*columns[i], statement.value().column(static_cast<int>(i)));
    }
    into.push_back(std::move(row));
  }
  return into;
}

}  // namespace

Result<json> insertRows(Database& db, const TableDef& table, const std::vector<ColumnValues>& rows,
                        const std::vector<const ColumnDef*>& returning) {
  const auto columns = returnedColumns(table, returning);
  json out = json::array();
  // Each row gets its own statement because rows may set different columns. A failure returns at
  // once with the earlier rows already inserted, so undoing them is left to the caller's
  // transaction.
  for (const auto& row : rows) {
    std::vector<SqlValue> binds;
    std::string names;
    std::string marks;
    for (const auto& [column, value] : row) {
      names += (names.empty() ? "" : ", ") + quoted(column->name);
      marks += marks.empty() ? "?" : ", ?";
      binds.push_back(value);
    }
    std::string sql = "INSERT INTO " + quoted(table.name);
    // SQLite does not accept an empty column list, so a row without values needs this form to take
    // all defaults.
    if (row.empty()) {
      sql += " DEFAULT VALUES";
    } else {
      append(sql, {" (", names, ") VALUES (", marks, ")"});
    }
    append(sql, {" RETURNING ", columnList(columns)});
    if (auto inserted = collect(db, sql, binds, columns, out); !inserted) return inserted.error();
  }
  return out;
}

Result<json> updateRows(Database& db, const TableDef& table, const ColumnValues& values,
                        const Where& where, const std::vector<const ColumnDef*>& returning) {
  const auto columns = returnedColumns(table, returning);
  std::vector<SqlValue> binds;
  std::string assignments;
  for (const auto& [column, value] : values) {
    assignments += (assignments.empty() ? "" : ", ") + quoted(column->name) + " = ?";
    binds.push_back(value);
  }
  // The time is an SQL expression placed in the text, so it adds no mark and no bind.
  if (table.hasColumn("updated_at")) {
    assignments +=
        (assignments.empty() ? "" : ", ") + quoted("updated_at") + " = " + std::string(kNowSql);
  }
  // Marks are filled from left to right. The SET values are already in binds when whereClause
  // receives the list for its operands, matching SET before WHERE in the text.
  const std::string sql = "UPDATE " + quoted(table.name) + " SET " + assignments +
                          whereClause(where, binds) + " RETURNING " + columnList(columns);
  json out = json::array();
  if (auto updated = collect(db, sql, binds, columns, out); !updated) return updated.error();
  return out;
}

}  // namespace zelvora::backend::store
