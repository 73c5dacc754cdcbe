/*
 * Walks a caller's table of allowed fields and collects one column assignment for each field the
 * payload holds. Payload keys outside the table are never looked at, so the table is what limits a
 * mutation. The first bad value ends the walk with an error, and no partial list is returned.
 */
#include "backend/mutations/field_specs.h"

namespace zelvora::backend::mutations {

namespace {

using store::SqlValue;

Error wrongType(std::string_view camel) {
  return rejection("VALIDATION_ERROR", "field " + std::string(camel) + " has the wrong type");
}

}  // namespace

Result<store::Assignments> assignmentsFrom(const Payload& payload,
                                           const std::vector<FieldSpec>& fields) {
  store::Assignments out;
  for (const auto& field : fields) {
    const std::string column(field.column);
    // Null is settled before the typed reads: it clears a column of the two optional types and is
    // an error for the rest, not an absence.
    if (payload.isNull(field.camel, field.column)) {
      if (field.type != FieldType::OptionalText && field.type != FieldType::OptionalReal) {
        return wrongType(field.camel);
      }
      out.emplace_back(column, nullptr);
      continue;
    }
    if (!payload.has(field.camel, field.column)) continue;
    switch (field.type) {
      case FieldType::Text:
      case FieldType::OptionalText:
      case FieldType::Currency: {
        const auto text = payload.text(field.camel, field.column);
        if (!text) return wrongType(field.camel);
        if (field.type == FieldType::Currency && *text != "SYP" && *text != "USD") {
          return wrongType(field.camel);
        }
        out.emplace_back(column, *text);
        break;
      }
      case FieldType::Integer:
      case FieldType::Count: {
        const auto number = payload.integer(field.camel, field.column);
        // A Count of 0 passes, -1 does not; Integer takes both.
        if (!number || (field.type == FieldType::Count && *number < 0)) {
          return wrongType(field.camel);
        }
        out.emplace_back(column, *number);
        break;
      }
      case FieldType::Real:
      case FieldType::OptionalReal: {
        const auto number = payload.number(field.camel, field.column);
        if (!number) return wrongType(field.camel);
        out.emplace_back(column, *number);
        break;
      }
      case FieldType::Flag: {
        const auto flag = payload.flag(field.camel, field.column);
        if (!flag) return wrongType(field.camel);
        // Flags are stored as the integers 1 and 0.
        out.emplace_back(column, SqlValue(std::int64_t{*flag ? 1 : 0}));
        break;
      }
    }
  }
  return out;
}

}  // namespace zelvora::backend::mutations
