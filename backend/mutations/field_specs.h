#pragma once

// Turning the fields a payload gives into column assignments, by a table of the fields a
// kind may set: fields that are absent stay as they are, others are checked by type.

#include <string_view>
#include <vector>

#include "backend/mutations/payload.h"
#include "backend/store/back_office_store.h"

namespace zelvora::backend::mutations {

enum class FieldType {
  Text,          // a text, never null
  OptionalText,  // a text, or null to clear
  Integer,       // a whole number
  Count,         // a whole number of at least 0
  Real,          // a number
  OptionalReal,  // a number, or null to clear
  Flag,          // true or false
  Currency,      // "SYP" or "USD"
};

struct FieldSpec {
  std::string_view camel;
  std::string_view column;
  FieldType type;
};

// Refuses a field of the wrong type with VALIDATION_ERROR.
Result<store::Assignments> assignmentsFrom(const Payload& payload,
                                           const std::vector<FieldSpec>& fields);

}  // namespace zelvora::backend::mutations
