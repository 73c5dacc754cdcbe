/*
 * Issues access and refresh tokens and exchanges a refresh token for the next pair. Starting a
 * session stores a session row and the hash of a random refresh token; refreshing looks up the
 * hash, then the session, then the user, and only then rotates the token or recognises a repeat.
 * Both end in the same helper, which signs the claims. The object itself stays unchanged
 * throughout: what is remembered between calls lives in the database.
 */
#include "backend/auth/sessions.h"

#include "backend/core/crypto.h"
#include "backend/core/fault.h"

namespace zelvora::backend::auth {

namespace {

Error refused(std::string_view code, std::string_view message) {
  return fault(Fault::Rejected, std::string(code) + ": " + std::string(message));
}

}  // namespace

// rotationKey_ is computed from the member secret_, as the parameter has been moved from by then.
// This relies on secret_ being declared before rotationKey_ in the class.
SessionIssuer::SessionIssuer(std::string secret, std::function<std::int64_t()> nowMs)
    : secret_(std::move(secret)),
      rotationKey_(hmacSha256(secret_, "zelvora refresh token rotation")),
      nowMs_(std::move(nowMs)) {}

// Deterministic: the same spent token gives the same successor, which lets a repeat be answered
// although only hashes are stored. The separate key keeps this use of the secret apart from token
// signing.
std::string SessionIssuer::successorOf(std::string_view refreshToken) const {
  return base64UrlEncode(hmacSha256(rotationKey_, refreshToken));
}

Result<IssuedTokens> SessionIssuer::tokensFor(const store::UserState& user,
                                              const std::string& sessionId,
                                              std::string refreshToken) const {
  AccessClaims claims;
  claims.userId = user.id;
  claims.sessionId = sessionId;
  claims.companyId = user.companyId;
  claims.role = user.role;
  // The clock counts milliseconds, the claims seconds; the division drops the fraction.
  claims.issuedAt = nowMs_() / 1000;
  claims.expiresAt = claims.issuedAt + kAccessTokenSeconds;
  return IssuedTokens{signAccessToken(claims, secret_), std::move(refreshToken), claims.expiresAt,
                      user.id};
}

Result<IssuedTokens> SessionIssuer::start(store::Database& db, const store::UserState& user,
                                          const DeviceInfo& device) const {
  const auto now = nowMs_();
  const std::string sessionId = newUuidV7(now);
  std::string refreshToken = base64UrlEncode(randomBytes(32));
  // Session and token are written in one transaction, since either is useless without the other.
  auto stored = store::inTransaction(db, [&]() -> Result<Ok> {
    auto session = store::createSession(
        db, {sessionId, user.id, device.fingerprint, device.platform, device.appVersion});
    if (!session) return session;
    return store::insertRefreshToken(db, sha256Hex(refreshToken), sessionId, now);
  });
  if (!stored) return stored.error();
  return tokensFor(user, sessionId, std::move(refreshToken));
}

Result<IssuedTokens> SessionIssuer::refresh(store::Database& db,
                                            std::string_view refreshToken) const {
  const auto now = nowMs_();
  return store::inTransaction(db, [&]() -> Result<IssuedTokens> {
    // One answer for a missing token, session or user and for a revoked session, so the caller
    // cannot tell these apart.
    const auto notFound =
        refused("refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
    const std::string hash = sha256Hex(refreshToken);
    auto row = store::findRefreshToken(db, hash);
    if (!row) return row.error();
    if (!row.value()) return notFound;
    auto session = store::findSession(db, row.value()->sessionId);
    if (!session) return session.error();
    if (!session.value() || session.value()->revoked) return notFound;
    auto user = store::findUser(db, session.value()->userId);
    if (!user) return user.error();
    if (!user.value()) return notFound;
    if (!user.value()->isActive) return refused("user_banned", "User is banned");

    std::string successor = successorOf(refreshToken);
    const std::string successorHash = sha256Hex(successor);
    if (row.value()->rotatedMs) {
      // A repeat of a refresh whose answer may have been lost: the same successor again,
      // while it is unused and the repeat comes soon enough.
      auto next = store::findRefreshToken(db, successorHash);
      if (!next) return next.error();
      // A repeat passes only if the stored successor matches, its row still exists and it is
      // itself unspent. The window includes its end: a token rotated at 10 000 ms is accepted
      // again up to 70 000 ms.
      const bool retry = row.value()->successorHash == successorHash && next.value() &&
                         !next.value()->rotatedMs &&
                         now - *row.value()->rotatedMs <= kRefreshRetryWindowMs;
      if (!retry) {
        return refused("refresh_token_already_used", "Invalid Refresh Token: Already Used");
      }
    } else {
      if (auto inserted = store::insertRefreshToken(db, successorHash, row.value()->sessionId, now);
          !inserted) {
        return inserted.error();
      }
      if (auto rotated = store::markRefreshTokenRotated(db, hash, successorHash, now); !rotated) {
        return rotated.error();
      }
      // The cutoff lies one window back, so the token spent just now, stamped with the current
      // time, stays available for a repeat.
      if (auto dropped = store::dropRotatedRefreshTokens(db, row.value()->sessionId,
                                                         now - kRefreshRetryWindowMs);
          !dropped) {
        return dropped.error();
      }
    }
    if (auto marked = store::markSessionRefreshed(db, row.value()->sessionId); !marked) {
      return marked.error();
    }
    // A repeat also gets a newly signed access token with a full lifetime; only the refresh token
    // is the same as before.
    return tokensFor(*user.value(), row.value()->sessionId, std::move(successor));
  });
}

}  // namespace zelvora::backend::auth
