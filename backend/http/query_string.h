#pragma once

// Splitting of URL query strings into decoded pairs.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelvora::backend::http {

using QueryParams = std::vector<std::pair<std::string, std::string>>;

// The key/value pairs in their order, "+" read as a space; a pair that does not decode
// (a malformed escape, a NUL byte) gives nothing.
std::optional<QueryParams> parseQuery(std::string_view query);

}  // namespace zelvora::backend::http
