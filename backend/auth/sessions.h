#pragma once

// Sessions and their tokens: a session starts at sign-in with an access token (1 h) and a
// refresh token; each refresh spends the refresh token and hands out a successor. Only
// hashes of refresh tokens are stored. The successor is derived from the spent token
// with a server key, so a client whose refresh answer was lost can repeat the refresh
// with the spent token for a short while and receive the same successor again; after
// that, or once the successor has been used, the spent token is refused.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "backend/auth/jwt.h"
#include "backend/store/accounts.h"
#include "backend/store/database.h"
#include "common/result.h"

namespace zelvora::backend::auth {

inline constexpr std::int64_t kRefreshRetryWindowMs = 60'000;

struct IssuedTokens {
  std::string accessToken;
  std::string refreshToken;
  std::int64_t expiresAt = 0;  // seconds since the epoch
  std::string userId;
};

struct DeviceInfo {
  std::string fingerprint;
  std::string platform;
  std::string appVersion;
};

class SessionIssuer {
 public:
  SessionIssuer(std::string secret, std::function<std::int64_t()> nowMs);

  Result<IssuedTokens> start(store::Database& db, const store::UserState& user,
                             const DeviceInfo& device) const;

  // Fails with Fault::Rejected and a GoTrue error code ("refresh_token_not_found",
  // "refresh_token_already_used", "user_banned") before the message.
  Result<IssuedTokens> refresh(store::Database& db, std::string_view refreshToken) const;

  std::int64_t nowMs() const { return nowMs_(); }
  const std::string& secret() const { return secret_; }

 private:
  std::string successorOf(std::string_view refreshToken) const;
  Result<IssuedTokens> tokensFor(const store::UserState& user, const std::string& sessionId,
                                 std::string refreshToken) const;

  std::string secret_;
  std::string rotationKey_;
  std::function<std::int64_t()> nowMs_;
};

}  // namespace zelvora::backend::auth
