/*
 * Turns a JSON insert body into one set of column values per row, optionally narrowed to a list of
 * column names. The first bad name, object or value ends the work with an error, so callers get
 * all the rows or none.
 */
#include "backend/rest/body_values.h"

#include <algorithm>

#include "backend/core/fault.h"
#include "backend/http/json_body.h"
#include "backend/store/values.h"

namespace zelvora::backend::rest {

namespace {

using nlohmann::json;

// Splits at commas, then strips one pair of quotes, so "\"a\",b" gives a and b. A trailing comma
// leaves an empty last name, which is looked up like the others.
Result<std::vector<std::string>> columnFilter(const store::TableDef& table,
                                              const std::string& text) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto comma = text.find(',', start);
    std::string name = text.substr(start, comma == std::string::npos ? comma : comma - start);
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
      name = name.substr(1, name.size() - 2);
    }
    if (!table.hasColumn(name)) return store::unknownBodyColumn(table, name);
    names.push_back(std::move(name));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return names;
}

}  // namespace

Result<std::vector<store::ColumnValues>> insertRowsOfBody(
    const store::TableDef& table, std::string_view body,
    const std::optional<std::string>& columns) {
  auto parsed = http::parseJsonBody(body);
  if (parsed.is_discarded() || !(parsed.is_object() || parsed.is_array())) {
    return fault(Fault::InvalidBody, "Empty or invalid json");
  }
  std::optional<std::vector<std::string>> only;
  if (columns) {
    auto names = columnFilter(table, *columns);
    if (!names) return names.error();
    only = std::move(names.value());
  }
  // A single object becomes an array of one, so both forms share the loop; an empty array gives no
  // rows.
  const json objects = parsed.is_array() ? parsed : json::array({parsed});
  std::vector<store::ColumnValues> rows;
  for (const auto& object : objects) {
    if (!object.is_object()) return fault(Fault::InvalidBody, "All object keys must match");
    json kept = object;
    if (only) {
      kept = json::object();
      for (const auto& name : *only) {
        // A listed name missing from the object is left out rather than set to null. With columns
        // "a,b", {"a":1,"c":2} becomes {"a":1}, and c is never checked against the table.
        if (object.contains(name)) kept[name] = object[name];
      }
    }
    auto values = store::columnValuesOf(table, kept);
    if (!values) return values.error();
    rows.push_back(std::move(values.value()));
  }
  return rows;
}

// Keeps the order of first appearance: rows writing (a,b) and (b,c) give a, b, c. Columns are
// compared by address, so the rows must come from the same table definition.
std::vector<const store::ColumnDef*> writtenColumns(const std::vector<store::ColumnValues>& rows) {
  std::vector<const store::ColumnDef*> columns;
  for (const auto& row : rows) {
    for (const auto& [column, value] : row) {
      if (std::find(columns.begin(), columns.end(), column) == columns.end()) {
        columns.push_back(column);
      }
    }
  }
  return columns;
}

}  // namespace zelvora::backend::rest
