#pragma once

// Errors travel as values across module edges: a Result holds either a value or an
// Error whose message is what the host prints for it.

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace zelvora {

struct Error {
  std::string message;
  int code = 0;  // set by modules whose callers branch on the kind of failure
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}      // NOLINT(google-explicit-constructor)
  Result(Error error) : state_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<T>(state_); }
  const T& value() const& { return std::get<T>(state_); }
  T&& value() && { return std::get<T>(std::move(state_)); }
  const Error& error() const { return std::get<Error>(state_); }

 private:
  std::variant<T, Error> state_;
};

// For operations that succeed without a value.
struct Ok {};

}  // namespace zelvora
