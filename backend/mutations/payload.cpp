/*
 * Turns loosely typed JSON into typed optionals, so that a handler sees one "no value" whether a
 * field is absent, null or of the wrong type. The typed getters go through one lookup, and the
 * require pair turns its empty result into a refusal. The object is held by reference and pointers
 * into it are handed out, so the JSON must outlive both the reader and those pointers.
 */
#include "backend/mutations/payload.h"

#include <cmath>

#include "backend/core/fault.h"

namespace zelvora::backend::mutations {

namespace {

// Integers beyond this are not exact in the devices' numbers; refusing them keeps sums safe.
constexpr double kMaxSafeInteger = 9007199254740991.0;

}  // namespace

// A null under the first name does not end the search: {"a": null, "b": 5} read as ("a", "b")
// gives 5. An empty name is the default for "no second name" and is skipped, so a key "" is not
// matched.
const nlohmann::json* Payload::find(std::string_view camel, std::string_view snake) const {
  if (!object_.is_object()) return nullptr;
  for (const auto name : {camel, snake}) {
    if (name.empty()) continue;
    const auto it = object_.find(std::string(name));
    if (it != object_.end() && !it->is_null()) return &*it;
  }
  return nullptr;
}

bool Payload::has(std::string_view camel, std::string_view snake) const {
  return find(camel, snake) != nullptr;
}

// True only when neither name holds a value, so a null beside a filled second name does not count.
bool Payload::isNull(std::string_view camel, std::string_view snake) const {
  if (!object_.is_object() || has(camel, snake)) return false;
  for (const auto name : {camel, snake}) {
    if (!name.empty() && object_.contains(std::string(name))) return true;
  }
  return false;
}

std::optional<std::string> Payload::text(std::string_view camel, std::string_view snake) const {
  const auto* value = find(camel, snake);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<double> Payload::number(std::string_view camel, std::string_view snake) const {
  const auto* value = find(camel, snake);
  if (value == nullptr || !value->is_number()) return std::nullopt;
  const double number = value->get<double>();
  if (!std::isfinite(number)) return std::nullopt;
  return number;
}

// The range is tested before rounding because llround has no defined result outside its type.
// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
std::optional<std::int64_t> Payload::integer(std::string_view camel, std::string_view snake) const {
  const auto number = this->number(camel, snake);
  if (!number || std::fabs(*number) > kMaxSafeInteger) return std::nullopt;
  return static_cast<std::int64_t>(std::llround(*number));
}

std::optional<bool> Payload::flag(std::string_view camel, std::string_view snake) const {
  const auto* value = find(camel, snake);
  if (value == nullptr) return std::nullopt;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) return value->get<double>() != 0;
  return std::nullopt;
}

const nlohmann::json* Payload::list(std::string_view camel, std::string_view snake) const {
  const auto* value = find(camel, snake);
  return value != nullptr && value->is_array() ? value : nullptr;
}

Result<std::string> Payload::requireText(std::string_view camel, std::string_view snake) const {
  auto value = text(camel, snake);
  if (!value || value->empty()) {
    return rejection("INVALID_MUTATION_FIELDS", "missing " + std::string(camel));
  }
  return *value;
}

Result<std::int64_t> Payload::requireInteger(std::string_view camel, std::string_view snake) const {
  auto value = integer(camel, snake);
  if (!value) return rejection("INVALID_MUTATION_FIELDS", "missing " + std::string(camel));
  return *value;
}

Error rejection(std::string_view code, const std::string& explanation) {
  return fault(Fault::Rejected, std::string(code) + ": " + explanation);
}

}  // namespace zelvora::backend::mutations
