#pragma once

// Request bodies as JSON. Values are later walked recursively (converted, stored,
// answered), so bodies nested deeper than any client needs are refused like bodies that
// do not parse, rather than risking the stack.

#include <nlohmann/json.hpp>
#include <string_view>

namespace zelvora::backend::http {

inline constexpr int kMaxJsonDepth = 64;

// The parsed body, or a discarded value (is_discarded()) when it does not parse or nests
// deeper than kMaxJsonDepth.
nlohmann::json parseJsonBody(std::string_view text);

}  // namespace zelvora::backend::http
