#pragma once

// Splitting and decoding of URL query strings and paths.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelvora::backend::http {

using QueryParams = std::vector<std::pair<std::string, std::string>>;

// Percent-decodes; "+" is a space in query strings (not in paths). Malformed escapes and
// decoded NUL bytes give nothing.
std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace);

// The key/value pairs in their order; a pair that does not decode gives nothing.
std::optional<QueryParams> parseQuery(std::string_view query);

}  // namespace zelvora::backend::http
