/*
 * Parses URL query parameters into the column lists, conditions, sort keys and limits that the
 * store layer runs. parseReadQuery and parseWriteFilters walk the parameters and hand each to a
 * small parser; the first failure is returned and nothing partial comes out. Column names are
 * resolved against the table definition and filter values converted to the column's type here. The
 * results hold pointers into the table definitions, which must therefore outlive them.
 */
#include "backend/rest/query_grammar.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "backend/core/fault.h"
#include "backend/store/values.h"

namespace zelvora::backend::rest {

namespace {

using store::ColumnDef;
using store::Comparison;
using store::Condition;
using store::TableDef;

// Far more than any client sends, and far below the database's limit of bound values.
constexpr std::size_t kMaxListItems = 10'000;
// Far more than any client sends, and far below the database's limits of ORDER BY terms
// (2,000) and of expression depth (1,000), so that a query past them is the client's error.
constexpr std::size_t kMaxOrderTerms = 64;
constexpr std::size_t kMaxFilters = 256;

Error tooMany(std::string_view what, std::size_t limit) {
  std::string message = "too many ";
  message.append(what).append(" (at most ").append(std::to_string(limit)).append(")");
  return fault(Fault::ParseError, std::move(message));
}

// Lower-case letters, digits and underscores, not starting with a digit, and at most 63
// characters, which is PostgreSQL's usual limit for a name.
bool isIdentifier(std::string_view name) {
  if (name.empty() || name.size() > 63) return false;
  const auto start = name.front();
  if (!(std::islower(static_cast<unsigned char>(start)) || start == '_')) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::islower(static_cast<unsigned char>(c)) ||
           std::isdigit(static_cast<unsigned char>(c)) || c == '_';
  });
}

Error parseError(std::string_view what, std::string_view text) {
  return fault(Fault::ParseError,
               "failed to parse " + std::string(what) + " (" + std::string(text) + ")");
}

// A malformed name is a parse error that quotes the whole parameter, while a well-formed one the
// table lacks is an unknown column. The shape is tested first, so only a plain identifier is
// repeated as a column name.
Result<const ColumnDef*> columnOf(const TableDef& table, std::string_view name,
                                  std::string_view what, std::string_view text) {
  if (!isIdentifier(name)) return parseError(what, text);
  const auto* column = table.column(name);
  if (column == nullptr) {
    return fault(Fault::UnknownColumn,
                 "column " + std::string(table.name) + "." + std::string(name) + " does not exist");
  }
  return column;
}

// Splits at commas outside parentheses and double quotes.
std::optional<std::vector<std::string_view>> splitTopLevel(std::string_view text) {
  std::vector<std::string_view> parts;
  int depth = 0;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Skips the escaped character, so an escaped quote does not end the quoted part and a comma
      // after it does not split.
      if (c == '\\')
        ++i;
      else if (c == '"')
        quoted = false;
      continue;
    }
    if (c == '"')
      quoted = true;
    else if (c == '(')
      ++depth;
    else if (c == ')' && --depth < 0)
      return std::nullopt;
    else if (c == ',' && depth == 0) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  // Unclosed parentheses or quotes fail the whole text. Otherwise there is at least one part:
  // "a,b(c,d)" gives "a" and "b(c,d)", and empty text gives one empty part.
  if (depth != 0 || quoted) return std::nullopt;
  parts.push_back(text.substr(start));
  return parts;
}

// A column named twice, or named and also covered by "*", is kept once, at its first position.
void addColumn(std::vector<const ColumnDef*>& columns, const ColumnDef* column) {
  if (std::find(columns.begin(), columns.end(), column) == columns.end()) columns.push_back(column);
}

// The text shrinks as the parser goes into an embed, while whole stays the original parameter for
// error messages.
Result<Selection> parseSelectAt(const TableDef& table, std::string_view text,
                                std::string_view whole) {
  Selection selection;
  // Applies to embeds too, so "items()" selects every column of the child.
  if (text.empty()) text = "*";
  const auto items = splitTopLevel(text);
  if (!items) return parseError("select parameter", whole);
  for (const auto item : *items) {
    if (item == "*") {
      // Must bind by reference, because the address of the table's own column is kept.
      for (const auto& column : table.columns) addColumn(selection.columns, &column);
      continue;
    }
    const auto open = item.find('(');
    if (open == std::string_view::npos) {
      auto column = columnOf(table, item, "select parameter", whole);
      if (!column) return column.error();
      addColumn(selection.columns, column.value());
      continue;
    }
    const auto name = item.substr(0, open);
    if (item.back() != ')' || !isIdentifier(name)) return parseError("select parameter", whole);
    // Only catalogued children embed, and children have none of their own, so nesting
    // (and recursion) ends after one level.
    const auto* link = table.child(name);
    const auto* child = link != nullptr ? store::findAnyTable(link->table) : nullptr;
    if (child == nullptr) {
      return fault(Fault::UnknownRelation, "Could not find a relationship between '" +
                                               std::string(table.name) + "' and '" +
                                               std::string(name) + "' in the schema cache");
    }
    // Takes what lies between the parentheses: in "items(id,name)" the opening one is at 5 and the
    // length is 14, so 7 characters remain, "id,name".
    auto inner = parseSelectAt(*child, item.substr(open + 1, item.size() - open - 2), whole);
    if (!inner) return inner.error();
    // A child embedded twice through the same link keeps the first column list.
    if (std::none_of(selection.embeds.begin(), selection.embeds.end(),
                     [&](const auto& embed) { return embed.link == link; })) {
      selection.embeds.push_back({child, link, std::move(inner.value().columns)});
    }
  }
  return selection;
}

// The members of "(a,b,"c,d")", unquoted.
std::optional<std::vector<std::string>> parseList(std::string_view text) {
  if (text.size() < 2 || text.front() != '(' || text.back() != ')') return std::nullopt;
  const auto inside = text.substr(1, text.size() - 2);
  std::vector<std::string> items;
  // "()" is a valid list with no members; splitting it would give one empty member instead.
  if (inside.empty()) return items;
  const auto parts = splitTopLevel(inside);
  if (!parts) return std::nullopt;
  for (const auto part : *parts) {
    if (part.size() >= 2 && part.front() == '"' && part.back() == '"') {
      std::string item;
      for (std::size_t i = 1; i + 1 < part.size(); ++i) {
        // The second test keeps the escape from swallowing the closing quote. The member "a\"b" in
        // its quotes is read as a"b.
        if (part[i] == '\\' && i + 2 < part.size()) ++i;
        item.push_back(part[i]);
      }
      items.push_back(std::move(item));
    } else if (part.find_first_of("\"()") != std::string_view::npos) {
      return std::nullopt;
    } else {
      items.emplace_back(part);
    }
  }
  return items;
}

struct OperatorName {
  std::string_view name;
  Comparison comparison;
};

// "is" starts as IsNull and parseFilter changes it to IsTrue or IsFalse where the operand says so.
constexpr OperatorName kOperators[] = {
    {"eq", Comparison::Eq},   {"neq", Comparison::Neq},   {"gt", Comparison::Gt},
    {"gte", Comparison::Gte}, {"lt", Comparison::Lt},     {"lte", Comparison::Lte},
    {"in", Comparison::In},   {"is", Comparison::IsNull},
};

// For "age=not.gte.18" the prefix sets negated, the operator is "gte" and the operand "18". Only
// the first dot after the prefix separates them, so "price=eq.1.5" keeps "1.5" whole.
Result<Condition> parseFilter(const TableDef& table, std::string_view key, std::string_view value) {
  const std::string whole = std::string(key) + "=" + std::string(value);
  auto column = columnOf(table, key, "filter", whole);
  if (!column) return column.error();
  Condition condition;
  condition.column = column.value();
  std::string_view rest = value;
  if (rest.starts_with("not.")) {
    condition.negated = true;
    rest.remove_prefix(4);
  }
  const auto dot = rest.find('.');
  if (dot == std::string_view::npos) return parseError("filter", whole);
  const auto opName = rest.substr(0, dot);
  const auto operand = rest.substr(dot + 1);
  const auto* op = std::find_if(std::begin(kOperators), std::end(kOperators),
                                [&](const auto& candidate) { return candidate.name == opName; });
  if (op == std::end(kOperators)) return parseError("filter", whole);
  condition.comparison = op->comparison;

  if (op->comparison == Comparison::IsNull) {
    const bool boolean = condition.column->type == store::ColumnType::Boolean;
    if (operand == "null") return condition;
    if (operand == "not_null") {
      // Flips rather than sets, so "not.is.not_null" cancels out and becomes a plain test for
      // null.
      condition.negated = !condition.negated;
      return condition;
    }
    // Only a boolean column can be tested for true or false; for other types the next branch gives
    // an error that names the column.
    if ((operand == "true" || operand == "false") && boolean) {
      condition.comparison = operand == "true" ? Comparison::IsTrue : Comparison::IsFalse;
      return condition;
    }
    if (operand == "true" || operand == "false") {
      return fault(Fault::InvalidValue, "argument of IS " + std::string(operand) +
                                            " must be type boolean, not " +
                                            std::string(condition.column->name));
    }
    return parseError("filter", whole);
  }
  if (op->comparison == Comparison::In) {
    const auto items = parseList(operand);
    // The size is checked before the members are converted. An empty list passes and leaves the
    // condition without operands.
    if (!items || items->size() > kMaxListItems) return parseError("filter", whole);
    for (const auto& item : *items) {
      auto converted = store::valueFromText(*condition.column, item);
      if (!converted) return converted.error();
      condition.operands.push_back(std::move(converted.value()));
    }
    return condition;
  }
  auto converted = store::valueFromText(*condition.column, operand);
  if (!converted) return converted.error();
  condition.operands.push_back(std::move(converted.value()));
  return condition;
}

// Each term is a column, then an optional direction, then an optional place for nulls, as in
// "name.desc.nullslast". Empty text still gives one empty term, which fails as a column name.
Result<std::vector<store::OrderKey>> parseOrder(const TableDef& table, std::string_view text) {
  const std::string whole = "order=" + std::string(text);
  const auto parts = splitTopLevel(text);
  if (!parts) return parseError("order", whole);
  if (parts->size() > kMaxOrderTerms) return tooMany("order terms", kMaxOrderTerms);
  std::vector<store::OrderKey> keys;
  for (const auto part : *parts) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (true) {
      const auto dot = part.find('.', start);
      words.push_back(part.substr(start, dot == std::string_view::npos ? dot : dot - start));
      if (dot == std::string_view::npos) break;
      start = dot + 1;
    }
    auto column = columnOf(table, words[0], "order", whole);
    if (!column) return column.error();
    // Ascending by default; nullsFirst stays empty when the request does not say, which keeps "not
    // chosen" apart from an explicit nullslast.
    store::OrderKey key{column.value(), false, std::nullopt};
    bool sawDirection = false;
    bool sawNulls = false;
    for (std::size_t i = 1; i < words.size(); ++i) {
      // Each kind of word may come once, and a direction may not follow a nulls word, so
      // "a.nullsfirst.desc" is refused.
      if ((words[i] == "asc" || words[i] == "desc") && !sawDirection && !sawNulls) {
        key.descending = words[i] == "desc";
        sawDirection = true;
      } else if ((words[i] == "nullsfirst" || words[i] == "nullslast") && !sawNulls) {
        key.nullsFirst = words[i] == "nullsfirst";
        sawNulls = true;
      } else {
        return parseError("order", whole);
      }
    }
    keys.push_back(key);
  }
  return keys;
}

Result<std::int64_t> parseCount(std::string_view what, std::string_view text) {
  std::int64_t value = -1;
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be a number from 0 up to the 64-bit maximum. "10x" stops before the end,
  // "-5" parses but is negative, and a larger number sets ec.
  if (ec != std::errc() || ptr != end || value < 0 || text.empty()) {
    return parseError(what, std::string(what) + "=" + std::string(text));
  }
  return value;
}

bool isLogicalKey(std::string_view key) {
  return key == "or" || key == "and" || key == "not.or" || key == "not.and";
}

// Runs before parseFilter, which would report these keys only as malformed names. The logical test
// comes first because "not.or" also contains a dot and would get the message about embedded
// resources.
Result<Ok> checkFilterKey(std::string_view key) {
  if (isLogicalKey(key)) {
    return fault(Fault::ParseError, "logical filters (" + std::string(key) + ") are not supported");
  }
  if (key.find('.') != std::string_view::npos) {
    return fault(Fault::ParseError, "filters and options on embedded resources (" +
                                        std::string(key) + ") are not supported");
  }
  return Ok{};
}

}  // namespace

Result<Selection> parseSelect(const TableDef& table, std::string_view text) {
  return parseSelectAt(table, text, text);
}

Result<store::ReadQuery> parseReadQuery(const TableDef& table, const http::QueryParams& params) {
  store::ReadQuery query;
  query.table = &table;
  std::string_view select = "*";
  // Filters add up, while a repeated select, order, limit or offset replaces the earlier one.
  for (const auto& [key, value] : params) {
    if (key == "select") {
      select = value;
    } else if (key == "order") {
      auto order = parseOrder(table, value);
      if (!order) return order.error();
      query.order = std::move(order.value());
    } else if (key == "limit") {
      auto limit = parseCount("limit", value);
      if (!limit) return limit.error();
      query.limit = limit.value();
    } else if (key == "offset") {
      auto offset = parseCount("offset", value);
      if (!offset) return offset.error();
      query.offset = offset.value();
    } else {
      // Tested before adding, so 256 groups are allowed and the filter after them is refused.
      if (query.where.groups.size() >= kMaxFilters) return tooMany("filters", kMaxFilters);
      if (auto checked = checkFilterKey(key); !checked) return checked.error();
      auto condition = parseFilter(table, key, value);
      if (!condition) return condition.error();
      query.where.require(std::move(condition.value()));
    }
  }
  // Parsed after the loop, so only the last select is parsed, and an error in another parameter is
  // reported before one in the select.
  auto selection = parseSelect(table, select);
  if (!selection) return selection.error();
  query.columns = std::move(selection.value().columns);
  query.embeds = std::move(selection.value().embeds);
  return query;
}

// Keys in extraKeys are skipped without a check, so the caller must handle them itself. With no
// filters the result has no groups, and so restricts nothing.
Result<store::Where> parseWriteFilters(const TableDef& table, const http::QueryParams& params,
                                       std::initializer_list<std::string_view> extraKeys) {
  store::Where where;
  for (const auto& [key, value] : params) {
    if (key == "select" || std::find(extraKeys.begin(), extraKeys.end(), key) != extraKeys.end()) {
      continue;
    }
    // Refused rather than ignored: a client that sent a limit would otherwise have more rows
    // written than it asked for.
    if (key == "order" || key == "limit" || key == "offset") {
      return fault(Fault::ParseError, key + " is not supported on writes");
    }
    if (where.groups.size() >= kMaxFilters) return tooMany("filters", kMaxFilters);
    if (auto checked = checkFilterKey(key); !checked) return checked.error();
    auto condition = parseFilter(table, key, value);
    if (!condition) return condition.error();
    where.require(std::move(condition.value()));
  }
  return where;
}

}  // namespace zelvora::backend::rest
