#pragma once

// The one handler behind the listener: CORS, the publishable-key check, and the path
// prefixes of the services.

#include "backend/auth/auth_context.h"
#include "backend/http/message.h"
#include "backend/store/database.h"

namespace zelvora::backend::app {

http::Reply route(const http::Request& request, store::Database& db, auth::AuthContext& context);

}  // namespace zelvora::backend::app
