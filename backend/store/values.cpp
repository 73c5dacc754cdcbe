/*
 * Converts query texts and JSON values into what the database stores, and stored values back into
 * JSON, with the column's type choosing the rule. Booleans are stored as 0 or 1, instants as
 * formatted text and JSON as serialized text. valueFromJson passes strings for instant, boolean
 * and numeric columns on to valueFromText, so both inputs share the same parsers. Input that does
 * not fit falls out of the switch to a common InvalidValue error.
 */
#include "backend/store/values.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "backend/core/instant.h"

namespace zelvora::backend::store {

namespace {

// These are PostgreSQL's type names, used only in the text of the error message.
std::string_view typeName(ColumnType type) {
  switch (type) {
    case ColumnType::Integer:
      return "bigint";
    case ColumnType::Real:
      return "double precision";
    case ColumnType::Boolean:
      return "boolean";
    case ColumnType::Json:
      return "jsonb";
    case ColumnType::Instant:
      return "timestamp with time zone";
    case ColumnType::Text:
      break;
  }
  return "text";
}

Error invalidInput(const ColumnDef& column, std::string_view text) {
  return fault(Fault::InvalidValue, "invalid input syntax for type " +
                                        std::string(typeName(column.type)) + ": \"" +
                                        std::string(text) + "\"");
}

// The whole text must be the number: "4x" parses as 4 but stops before the end and is refused.
// from_chars skips no spaces, takes no leading "+", and reports overflow through ec.
std::optional<std::int64_t> parseInteger(std::string_view text) {
  std::int64_t value = 0;
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

// from_chars also reads "inf" and "nan", which have no JSON number form, so the finite check
// refuses them.
std::optional<double> parseReal(std::string_view text) {
  double value = 0;
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<bool> parseBoolean(std::string_view text) {
  if (text == "true" || text == "t") return true;
  if (text == "false" || text == "f") return false;
  return std::nullopt;
}

}  // namespace

Result<SqlValue> valueFromText(const ColumnDef& column, std::string_view text) {
  switch (column.type) {
    case ColumnType::Text:
      return SqlValue(std::string(text));
    case ColumnType::Integer:
      if (auto value = parseInteger(text)) return SqlValue(*value);
      break;
    case ColumnType::Real:
      if (auto value = parseReal(text)) return SqlValue(*value);
      break;
    case ColumnType::Boolean:
      if (auto value = parseBoolean(text)) return SqlValue(std::int64_t{*value ? 1 : 0});
      break;
    // Instants are rewritten in one UTC form before they are stored or compared, so the same
    // moment written with different offsets gives the same text.
    case ColumnType::Instant:
      if (auto ms = parseInstant(text)) return SqlValue(formatInstant(*ms));
      break;
    case ColumnType::Json:
      return fault(Fault::InvalidValue,
                   "column " + std::string(column.name) + " holds JSON and cannot be compared");
  }
  return invalidInput(column, text);
}

Result<SqlValue> valueFromJson(const ColumnDef& column, const nlohmann::json& value) {
  // This comes before the type switch, so a null for a JSON column is stored as an SQL null and
  // not as the text "null".
  if (value.is_null()) return SqlValue(nullptr);
  switch (column.type) {
    case ColumnType::Json:
      // Any JSON value fits here. A string keeps its JSON quotes in the stored text, which
      // jsonFromValue needs to parse it again.
      return SqlValue(value.dump());
    case ColumnType::Text:
      if (value.is_string()) return SqlValue(value.get<std::string>());
      break;
    case ColumnType::Instant:
      if (value.is_string()) return valueFromText(column, value.get_ref<const std::string&>());
      break;
    case ColumnType::Boolean:
      if (value.is_boolean()) return SqlValue(std::int64_t{value.get<bool>() ? 1 : 0});
      if (value.is_string()) return valueFromText(column, value.get_ref<const std::string&>());
      break;
    case ColumnType::Integer:
      if (value.is_number_integer()) {
        // is_number_integer is true for unsigned values too. One above 9223372036854775807 would
        // turn negative in the conversion below, so it is refused.
        if (value.is_number_unsigned() &&
            value.get<std::uint64_t>() >
                static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
          break;
        }
        return SqlValue(value.get<std::int64_t>());
      }
      if (value.is_number_float()) {
        const double number = value.get<double>();
        // A float passes only when it is whole and below 9.0e15, which lies under 2^53, the limit
        // up to which doubles hold each integer exactly. So 12.0 is stored as 12 and 12.5 is
        // refused.
        if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.0e15) {
          return SqlValue(static_cast<std::int64_t>(number));
        }
        break;
      }
      if (value.is_string()) return valueFromText(column, value.get_ref<const std::string&>());
      break;
    case ColumnType::Real:
      if (value.is_number()) return SqlValue(value.get<double>());
      if (value.is_string()) return valueFromText(column, value.get_ref<const std::string&>());
      break;
  }
  // A string is quoted as it was written; other values appear as their JSON text, for example true
  // or 12.5.
  return invalidInput(column, value.is_string() ? value.get<std::string>() : value.dump());
}

Error unknownBodyColumn(const TableDef& table, std::string_view name) {
  return fault(Fault::UnknownBodyColumn, "Could not find the '" + std::string(name) +
                                             "' column of '" + std::string(table.name) +
                                             "' in the schema cache");
}

// Stops at the first member that is unknown or does not convert, so no partial list is returned.
// The pairs hold pointers to column definitions, not copies, so those definitions must outlive the
// list.
Result<ColumnValues> columnValuesOf(const TableDef& table, const nlohmann::json& object) {
  if (!object.is_object()) return fault(Fault::InvalidBody, "Empty or invalid json");
  ColumnValues values;
  for (const auto& [name, value] : object.items()) {
    const auto* column = table.column(name);
    if (column == nullptr) return unknownBodyColumn(table, name);
    auto converted = valueFromJson(*column, value);
    if (!converted) return converted.error();
    values.emplace_back(column, std::move(converted.value()));
  }
  return values;
}

// SQLite does not tie a value's storage to the declared column type, so each case tries the
// expected form first and then the others.
nlohmann::json jsonFromValue(const ColumnDef& column, const SqlValue& value) {
  if (std::holds_alternative<std::nullptr_t>(value)) return nullptr;
  const auto* integer = std::get_if<std::int64_t>(&value);
  const auto* real = std::get_if<double>(&value);
  const auto* text = std::get_if<std::string>(&value);
  switch (column.type) {
    case ColumnType::Boolean:
      if (integer != nullptr) return *integer != 0;
      if (real != nullptr) return *real != 0;
      return text != nullptr && (*text == "1" || *text == "true");
    case ColumnType::Integer:
      if (integer != nullptr) return *integer;
      // A real in an integer column is rounded to the nearest whole number, halves away from zero:
      // 2.5 answers 3.
      if (real != nullptr) return static_cast<std::int64_t>(std::llround(*real));
      return text != nullptr ? nlohmann::json(*text) : nlohmann::json();
    case ColumnType::Real:
      if (real != nullptr) return *real;
      if (integer != nullptr) return static_cast<double>(*integer);
      return text != nullptr ? nlohmann::json(*text) : nlohmann::json();
    case ColumnType::Json:
      if (text != nullptr) {
        // Parsing runs with exceptions off, so stored text that is not valid JSON answers null
        // instead of failing the whole read.
        auto parsed = nlohmann::json::parse(*text, nullptr, false);
        return parsed.is_discarded() ? nlohmann::json() : parsed;
      }
      break;
    case ColumnType::Text:
    case ColumnType::Instant:
      if (text != nullptr) return *text;
      break;
  }
  // Reached when a JSON, text or instant column holds no text. An integer such as 42 is answered
  // as the string "42", while a real stays a number.
  if (integer != nullptr) return std::to_string(*integer);
  if (real != nullptr) return *real;
  return nullptr;
}

}  // namespace zelvora::backend::store
