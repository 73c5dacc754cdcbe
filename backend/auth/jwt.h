#pragma once

// Access tokens: HS256 JSON Web Tokens with the claims the hosted kind puts in them, plus
// the user's company and role. Verification accepts nothing but HS256 under our secret.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.h"

namespace zelvora::backend::auth {

inline constexpr std::int64_t kAccessTokenSeconds = 3600;
inline constexpr std::string_view kTokenIssuer = "zelvora-backend";
inline constexpr std::string_view kTokenAudience = "authenticated";

struct AccessClaims {
  std::string userId;
  std::string sessionId;
  std::string companyId;  // empty for users of no company
  std::string role;       // the user's role when the token was issued
  std::int64_t issuedAt = 0;
  std::int64_t expiresAt = 0;
};

std::string signAccessToken(const AccessClaims& claims, std::string_view secret);

// Fails with Fault::TokenExpired once `expiresAt` has passed, Fault::InvalidToken for
// anything else wrong.
Result<AccessClaims> verifyAccessToken(std::string_view token, std::string_view secret,
                                       std::int64_t nowSeconds);

}  // namespace zelvora::backend::auth
