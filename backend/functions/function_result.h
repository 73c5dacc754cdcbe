#pragma once

// The answer shape of the edge functions: `ok` true with data members, or `ok` false with
// an `error` holding an upper-case `code` and an Arabic `message`.

#include <nlohmann/json.hpp>
#include <string_view>

#include "backend/http/message.h"

namespace zelvora::backend::functions {

http::Response functionError(int status, std::string_view code, std::string_view message);

}  // namespace zelvora::backend::functions
