/*
 * Declares the entry point that picks an edge function by name and passes it the request, database
 * and sign-in context.
 */
#pragma once

// Edge functions under /functions/v1/<name>.

#include <string_view>

#include "backend/auth/auth_context.h"
#include "backend/http/message.h"
#include "backend/store/database.h"

namespace zelvora::backend::functions {

http::Reply handleFunction(const http::Request& request, std::string_view name, store::Database& db,
                           auth::AuthContext& context);

}  // namespace zelvora::backend::functions
