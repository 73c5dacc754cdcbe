#pragma once

// The request facts the asset server reads and the response it plans. The HTTP layer
// fills a Request from the wire and writes the Response back; nothing here does I/O.

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zelvora::server {

bool equalsIgnoreCase(std::string_view a, std::string_view b);
std::string toLower(std::string_view text);

// Header fields in arrival order; names compare without regard to letter case.
class Headers {
 public:
  // The first value of the field, or empty when absent.
  std::string_view get(std::string_view name) const;
  bool has(std::string_view name) const;
  // Replaces every earlier value of the field.
  void set(std::string_view name, std::string value);
  void add(std::string name, std::string value);
  void erase(std::string_view name);
  const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

struct Request {
  std::string method;
  std::string target;  // as written on the request line
  Headers headers;
};

// One stretch of a response body: bytes owned by the response, or a view of bytes that
// outlive it (the embedded tree, static texts).
using BodyPiece = std::variant<std::string, std::string_view>;

inline std::string_view pieceBytes(const BodyPiece& piece) {
  if (const auto* owned = std::get_if<std::string>(&piece)) return *owned;
  return std::get<std::string_view>(piece);
}

struct Response {
  int status = 200;
  Headers headers;
  std::vector<BodyPiece> body;  // empty for HEAD and for statuses without content

  std::string bodyText() const;
};

}  // namespace zelvora::server
