#pragma once

// The edge function "auth-login": signs a user in by user name or phone number and
// password, and answers the session with the user's profile and company rows.

#include <string>

#include "backend/auth/auth_context.h"
#include "backend/http/message.h"
#include "backend/store/database.h"

namespace zelvora::backend::functions {

http::Reply authLogin(const http::Request& request, store::Database& db,
                      auth::AuthContext& context);

// The identifier as looked up and throttled: trimmed, ASCII letters in lower case,
// Arabic-Indic digits as Latin ones.
std::string normalizedIdentifier(std::string_view identifier);

}  // namespace zelvora::backend::functions
