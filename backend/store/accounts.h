#pragma once

// Sign-in data: password hashes, sessions and refresh tokens. None of it is reachable
// through the table interface.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/store/database.h"
#include "common/result.h"

namespace zelvora::backend::store {

struct LoginCandidate {
  std::string userId;
  std::string passwordHash;
};

// The account whose user name (in any letter case) is the identifier; failing that, the
// accounts with that phone number (at most two, so that callers can tell it is ambiguous).
Result<std::vector<LoginCandidate>> findLoginCandidates(Database& db, std::string_view identifier);

struct UserState {
  std::string id;
  std::string companyId;  // empty when the user belongs to no company
  std::string role;
  bool isActive = false;
};

// A user that exists and is not deleted.
Result<std::optional<UserState>> findUser(Database& db, std::string_view userId);

Result<Ok> setPassword(Database& db, std::string_view userId, std::string_view passwordHash);

struct NewSession {
  std::string id;
  std::string userId;
  std::string deviceFingerprint;
  std::string platform;
  std::string appVersion;
};

Result<Ok> createSession(Database& db, const NewSession& session);

struct SessionState {
  std::string id;
  std::string userId;
  bool revoked = false;
};

Result<std::optional<SessionState>> findSession(Database& db, std::string_view sessionId);
Result<Ok> markSessionRefreshed(Database& db, std::string_view sessionId);

enum class SignOutScope { Local, Global, Others };

// Ends the current session, every session of the user, or every other one.
Result<Ok> revokeSessions(Database& db, std::string_view userId, std::string_view sessionId,
                          SignOutScope scope);

struct RefreshTokenRow {
  std::string sessionId;
  std::int64_t createdMs = 0;
  std::optional<std::int64_t> rotatedMs;
  std::optional<std::string> successorHash;
};

Result<Ok> insertRefreshToken(Database& db, std::string_view tokenHash, std::string_view sessionId,
                              std::int64_t nowMs);
Result<std::optional<RefreshTokenRow>> findRefreshToken(Database& db, std::string_view tokenHash);
Result<Ok> markRefreshTokenRotated(Database& db, std::string_view tokenHash,
                                   std::string_view successorHash, std::int64_t nowMs);
// Forgets the session's tokens that were used before the cut-off.
Result<Ok> dropRotatedRefreshTokens(Database& db, std::string_view sessionId,
                                    std::int64_t usedBeforeMs);

}  // namespace zelvora::backend::store
