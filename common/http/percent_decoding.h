#pragma once

// Percent-decoding of request paths and query strings.

#include <optional>
#include <string>
#include <string_view>

namespace zelvora::http {

struct PercentDecoding {
  // "+" is a space in form-encoded query strings, a plain "+" in paths.
  bool plusIsSpace = false;
  // NUL bytes, written or decoded, are refused unless the caller checks for them itself.
  bool keepNul = false;
};

// The decoded text; none when an escape is malformed ("%", "%4", "%zz") or a NUL byte is
// refused.
std::optional<std::string> percentDecode(std::string_view text, PercentDecoding how = {});

}  // namespace zelvora::http
