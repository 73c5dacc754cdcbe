#pragma once

// Who is asking: the user behind a request's bearer token, checked against the token's
// signature and lifetime and against the current state of the session and the user.

#include <optional>
#include <string>
#include <string_view>

#include "backend/auth/jwt.h"
#include "backend/http/message.h"
#include "backend/store/database.h"
#include "common/result.h"

namespace zelvora::backend::auth {

struct Principal {
  std::string userId;
  std::string companyId;
  std::string role;
  std::string sessionId;
  bool isActive = false;

  bool isManager() const { return role == "manager"; }
  bool isDriver() const { return role == "driver"; }
};

// The token of "Authorization: Bearer <token>", or nothing.
std::optional<std::string> bearerToken(const http::Request& request);

// Verifies the token, then that its session is live, that its user still exists and that
// the user's company is still the token's.
Result<Principal> principalFromToken(store::Database& db, std::string_view token,
                                     std::string_view secret, std::int64_t nowSeconds);

// Nothing for an anonymous request: no Authorization header, or the publishable key in it
// (the client library sends the key as bearer until a session exists).
Result<std::optional<Principal>> authenticate(store::Database& db, const http::Request& request,
                                              std::string_view publishableKey,
                                              std::string_view secret, std::int64_t nowSeconds);

}  // namespace zelvora::backend::auth
