#pragma once

// Tables under /rest/v1/<table>: reads (GET, HEAD), inserts (POST) and filtered updates
// (PATCH), answered the way PostgREST answers them, within the caller's row rules.

#include <string_view>

#include "backend/auth/auth_context.h"
#include "backend/http/message.h"
#include "backend/store/database.h"

namespace zelvora::backend::rest {

// Rows one request answers at most, as PostgREST's max-rows setting does.
inline constexpr std::int64_t kMaxRows = 2000;

http::Response handleTable(const http::Request& request, std::string_view tableName,
                           store::Database& db, const auth::AuthContext& context);

}  // namespace zelvora::backend::rest
