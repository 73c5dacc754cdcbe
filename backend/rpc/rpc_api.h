#pragma once

// Procedures under /rest/v1/rpc/<name>, called with a JSON object of named arguments.

#include <string_view>

#include "backend/auth/auth_context.h"
#include "backend/http/message.h"
#include "backend/store/database.h"

namespace zelvora::backend::rpc {

http::Response handleProcedure(const http::Request& request, std::string_view name,
                               store::Database& db, const auth::AuthContext& context);

}  // namespace zelvora::backend::rpc
