/*
 * Runs catalogue-based read queries and returns the rows as JSON. readRows selects the parent rows
 * first and collects their ids, then fetches the children of each embed with one further query and
 * attaches them by parent id. SelectList keeps the SQL column order and the JSON output in step,
 * so a column's place in the list is also its index in the statement. countRows shares the
 * where-clause, and readRowById is a readRows call with a single condition.
 */
#include "backend/store/table_reader.h"

#include <algorithm>
#include <map>

#include "backend/store/sql_text.h"
#include "backend/store/values.h"

namespace zelvora::backend::store {

namespace {

using nlohmann::json;

// The selected columns plus any the reader needs for itself (ids to attach children),
// which are left out of the answer.
struct SelectList {
  std::vector<const ColumnDef*> columns;
  std::size_t answered = 0;  // the first `answered` columns go into the rows

  // Columns are compared by address, so they must all point into the same table definition. A
  // column already present keeps its place.
  void ensure(const ColumnDef* column) {
    if (std::find(columns.begin(), columns.end(), column) == columns.end()) {
      columns.push_back(column);
    }
  }
  // An absent column gives columns.size(), which is no valid index, so call ensure first.
  int indexOf(const ColumnDef* column) const {
    return static_cast<int>(std::find(columns.begin(), columns.end(), column) - columns.begin());
  }
};

// Repeated columns collapse into one. `answered` is fixed before callers add their own: a request
// for name, name gives answered = 1, and an id ensured afterwards lands at index 1, outside the
// answer.
SelectList selectList(const std::vector<const ColumnDef*>& requested) {
  SelectList list;
  for (const auto* column : requested) list.ensure(column);
  list.answered = list.columns.size();
  return list;
}

std::string orderClause(const std::vector<OrderKey>& order) {
  std::string sql;
  for (const auto& key : order) {
    sql += sql.empty() ? " ORDER BY " : ", ";
    // Without an explicit choice, NULLs come first when descending and last when ascending.
    // SQLite's own default is the reverse, so the placement is always written out.
    const bool nullsFirst = key.nullsFirst.value_or(key.descending);
    sql += quoted(key.column->name) + (key.descending ? " DESC" : " ASC") +
           (nullsFirst ? " NULLS FIRST" : " NULLS LAST");
  }
  return sql;
}

json rowObject(const Statement& statement, const SelectList& list) {
  json row = json::object();
  for (std::size_t i = 0; i < list.answered; ++i) {
    row[std::string(list.columns[i]->name)] =
        jsonFromValue(*list.columns[i], statement.column(static_cast<int>(i)));
  }
  return row;
}

// Children of the given parents, grouped by parent id, each group in its order column.
Result<std::map<std::string, json>> readChildren(Database& db, const EmbedQuery& embed,
                                                 const json& parentIds) {
  const auto* parentKey = embed.table->column(embed.link->parentKey);
  const auto* order = embed.table->column(embed.link->orderColumn);
  const auto* id = embed.table->column("id");
  auto list = selectList(embed.columns);
  // Needed to group the rows, but it appears in the children only if it was requested.
  list.ensure(parentKey);
  // The ids travel as one JSON array in a single parameter, so the number of parents does not
  // change the statement or run into the parameter limit. The id as second sort key settles ties
  // in the order column.
  const std::string sql = "SELECT " + columnList(list.columns) + " FROM " +
                          quoted(embed.table->name) + " WHERE " + quoted(parentKey->name) +
                          " IN (SELECT value FROM json_each(?)) ORDER BY " + quoted(order->name) +
                          " ASC, " + quoted(id->name) + " ASC";
  auto statement = db.prepare(sql);
  if (!statement) return statement.error();
  if (auto bound = statement.value().bindAll({parentIds.dump()}); !bound) return bound.error();
  std::map<std::string, json> groups;
  const int keyIndex = list.indexOf(parentKey);
  while (true) {
    auto more = statement.value().step();
    if (!more) return more.error();
    if (!more.value()) break;
    auto& group = groups[statement.value().text(keyIndex)];
    if (group.is_null()) group = json::array();
    group.push_back(rowObject(statement.value(), list));
  }
  return groups;
}

}  // namespace

Result<json> readRows(Database& db, const ReadQuery& query) {
  auto list = selectList(query.columns);
  const auto* id = query.table->column("id");
  if (!query.embeds.empty()) list.ensure(id);
  if (list.columns.empty()) list.ensure(id);  // only embeds asked for: ids still needed

  std::vector<SqlValue> binds;
  std::string sql = "SELECT " + columnList(list.columns) + " FROM " + quoted(query.table->name) +
                    whereClause(query.where, binds) + orderClause(query.order);
  // SQLite accepts OFFSET only after a LIMIT, and a negative limit means no limit: an offset of 20
  // alone becomes LIMIT -1 OFFSET 20. These two values follow the where operands, as their
  // placeholders do.
  if (query.limit || query.offset > 0) {
    sql += " LIMIT ? OFFSET ?";
    binds.emplace_back(query.limit.value_or(-1));
    binds.emplace_back(query.offset);
  }
  auto statement = db.prepare(sql);
  if (!statement) return statement.error();
  if (auto bound = statement.value().bindAll(binds); !bound) return bound.error();

  json rows = json::array();
  json parentIds = json::array();
  // Meaningful only if id was ensured above; it is used only when there are embeds, which
  // guarantees that.
  const int idIndex = list.indexOf(id);
  while (true) {
    auto more = statement.value().step();
    if (!more) return more.error();
    if (!more.value()) break;
    rows.push_back(rowObject(statement.value(), list));
    // Kept parallel to rows: parentIds[i] belongs to rows[i], which the attaching loop relies on.
    if (!query.embeds.empty()) parentIds.push_back(statement.value().text(idIndex));
  }

  for (const auto& embed : query.embeds) {
    auto children = readChildren(db, embed, parentIds);
    if (!children) return children.error();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      auto found = children.value().find(parentIds[i].get<std::string>());
      // Parents without children get an empty array rather than a missing key. The group is moved
      // out, which relies on each id occurring once among the rows.
      rows[i][std::string(embed.table->name)] =
          found != children.value().end() ? std::move(found->second) : json::array();
    }
  }
  return rows;
}

// Leaves out limit, offset and order, so a paged query still gets the number of all matching rows.
Result<std::int64_t> countRows(Database& db, const ReadQuery& query) {
  std::vector<SqlValue> binds;
  const std::string sql =
      "SELECT count(*) FROM " + quoted(query.table->name) + whereClause(query.where, binds);
  auto count = db.column(sql, binds);
  if (!count) return count.error();
  return std::get<std::int64_t>(count.value().at(0));
}

// Reads every column of the table. The loop must take its columns by reference, since the query
// keeps their addresses. An unknown id gives an empty optional, not an error.
Result<std::optional<json>> readRowById(Database& db, const TableDef& table, std::string_view id) {
  ReadQuery query;
  query.table = &table;
  for (const auto& column : table.columns) query.columns.push_back(&column);
  query.where.require(equals(table, "id", std::string(id)));
  auto rows = readRows(db, query);
  if (!rows) return rows.error();
  if (rows.value().empty()) return std::optional<json>();
  return std::optional<json>(std::move(rows.value()[0]));
}

}  // namespace zelvora::backend::store
