#pragma once

// Reading the fields of an outbox payload. Devices send their local records, whose field
// names are camelCase; older writers used the column names, so each field is read under
// either name. Numbers are rounded to integers where an integer is meant.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace zelvora::backend::mutations {

class Payload {
 public:
  explicit Payload(const nlohmann::json& object) : object_(object) {}

  bool has(std::string_view camel, std::string_view snake = {}) const;
  // Named with an explicit null.
  bool isNull(std::string_view camel, std::string_view snake = {}) const;
  std::optional<std::string> text(std::string_view camel, std::string_view snake = {}) const;
  std::optional<std::int64_t> integer(std::string_view camel, std::string_view snake = {}) const;
  std::optional<double> number(std::string_view camel, std::string_view snake = {}) const;
  std::optional<bool> flag(std::string_view camel, std::string_view snake = {}) const;
  const nlohmann::json* list(std::string_view camel, std::string_view snake = {}) const;

  // The same, refusing with INVALID_MUTATION_FIELDS when the field is missing or empty.
  Result<std::string> requireText(std::string_view camel, std::string_view snake = {}) const;
  Result<std::int64_t> requireInteger(std::string_view camel, std::string_view snake = {}) const;

 private:
  const nlohmann::json* find(std::string_view camel, std::string_view snake) const;
  const nlohmann::json& object_;
};

// The business refusal "CODE: explanation", which the client classifies by its code.
Error rejection(std::string_view code, const std::string& explanation);

}  // namespace zelvora::backend::mutations
