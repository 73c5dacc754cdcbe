#pragma once

// The tables and columns the stand-in exposes, with the type of every column. Requests
// are checked against this list, and only names taken from it ever reach SQL text.

#include <span>
#include <string_view>
#include <vector>

namespace zelvora::backend::store {

enum class ColumnType {
  Text,
  Integer,
  Real,
  Boolean,  // stored as 0 or 1, answered as true or false
  Json,     // stored as JSON text, answered as the JSON value
  Instant,  // stored in the one ISO 8601 UTC form, so that texts compare in time order
};

struct ColumnDef {
  std::string_view name;
  ColumnType type;
};

// A one-to-many child embedded in its parent's rows, e.g. an invoice's lines.
struct ChildDef {
  std::string_view table;
  std::string_view parentKey;    // the child's column holding the parent's id
  std::string_view orderColumn;  // children are answered in this column's order
};

struct TableDef {
  std::string_view name;
  std::vector<ColumnDef> columns;
  std::vector<ChildDef> children;
  bool topLevel = true;  // false: reachable only embedded in its parent

  const ColumnDef* column(std::string_view columnName) const;
  const ChildDef* child(std::string_view childName) const;
  bool hasColumn(std::string_view columnName) const { return column(columnName) != nullptr; }
};

std::span<const TableDef> allTables();
// A table reachable at /rest/v1/<name>, or nothing.
const TableDef* findTable(std::string_view name);
// Any table of the catalogue, embedded-only ones included.
const TableDef* findAnyTable(std::string_view name);

}  // namespace zelvora::backend::store
