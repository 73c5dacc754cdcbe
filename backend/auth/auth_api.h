#pragma once

// The authentication service under /auth/v1, as the client library calls it: health,
// token refresh, the current user and sign-out. Signing in is the "auth-login" function.

#include <string_view>

#include "backend/auth/auth_context.h"
#include "backend/http/message.h"
#include "backend/store/database.h"

namespace zelvora::backend::auth {

// `path` is the part after "/auth/v1".
http::Response handleAuth(const http::Request& request, std::string_view path, store::Database& db,
                          const AuthContext& context);

}  // namespace zelvora::backend::auth
