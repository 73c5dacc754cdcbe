/*
 * Turns a request's Authorization header into the user behind it, or into no user for anonymous
 * calls. authenticate sorts out the header; principalFromToken verifies the token before it looks
 * up the session and the user, so a forged token costs no database query. Errors from the store
 * are passed on as they are and stay distinct from refusals.
 */
#include "backend/auth/principal.h"

#include "backend/core/fault.h"
#include "backend/store/accounts.h"

namespace zelvora::backend::auth {

std::optional<std::string> bearerToken(const http::Request& request) {
  const auto header = request.header("authorization");
  // The scheme with its space is 7 characters long; a header of exactly that length yields an
  // empty token.
  if (!header || header->size() < 7) return std::nullopt;
  const std::string scheme = header->substr(0, 7);
  if (scheme != "Bearer " && scheme != "bearer " && scheme != "BEARER ") return std::nullopt;
  return header->substr(7);
}

Result<Principal> principalFromToken(store::Database& db, std::string_view token,
                                     std::string_view secret, std::int64_t nowSeconds) {
  auto claims = verifyAccessToken(token, secret, nowSeconds);
  if (!claims) return claims.error();
  auto session = store::findSession(db, claims.value().sessionId);
  if (!session) return session.error();
  // A token can outlive its session, so signing out takes effect here rather than at expiry.
  if (!session.value() || session.value()->revoked ||
      session.value()->userId != claims.value().userId) {
    return fault(Fault::SessionEnded, "Invalid JWT: the session has ended");
  }
  auto user = store::findUser(db, claims.value().userId);
  if (!user) return user.error();
  if (!user.value()) return fault(Fault::SessionEnded, "Invalid JWT: the user no longer exists");
  // A token names the company it was issued for; a user moved elsewhere signs in again.
  if (user.value()->companyId != claims.value().companyId) {
    return fault(Fault::InvalidToken, "Invalid JWT: issued for another company");
  }
  // Role and active flag come from the user row, so changes apply to tokens already issued. An
  // inactive user still gets a Principal; checkWrite refuses the writes.
  return Principal{user.value()->id, user.value()->companyId, user.value()->role,
                   claims.value().sessionId, user.value()->isActive};
}

Result<std::optional<Principal>> authenticate(store::Database& db, const http::Request& request,
                                              std::string_view publishableKey,
                                              std::string_view secret, std::int64_t nowSeconds) {
  if (!request.header("authorization")) return std::optional<Principal>();
  const auto token = bearerToken(request);
  if (!token) return fault(Fault::InvalidToken, "Invalid JWT: expected a Bearer token");
  // Compared before verification, because the key would be refused as a token.
  if (*token == publishableKey) return std::optional<Principal>();
  auto principal = principalFromToken(db, *token, secret, nowSeconds);
  if (!principal) return principal.error();
  return std::optional<Principal>(std::move(principal.value()));
}

}  // namespace zelvora::backend::auth
