/*
 * Holds the SQL for signing in and staying signed in: users with their password hashes, sessions,
 * and the refresh tokens that belong to a session. A sign-in identifier leads to candidates with
 * hashes, a session row records the device, and tokens are looked up by hash and marked when a
 * successor replaces them. Lookups report a missing row as an empty result and keep errors for
 * database failures. Session times are text from the database clock, whereas token times are
 * milliseconds supplied by the caller.
 */
#include "backend/store/accounts.h"

namespace zelvora::backend::store {

namespace {

// Turns NULL into an empty string; findUser uses it for a user without a company.
std::string textOf(const Statement& statement, int index) {
  return statement.isNull(index) ? std::string() : statement.text(index);
}

}  // namespace

Result<std::vector<LoginCandidate>> findLoginCandidates(Database& db, std::string_view identifier) {
  const std::string id(identifier);
  // The phone query runs only if no user name matched, so a user name that equals someone else's
  // phone number wins. LIMIT 2 lets a shared phone number yield two candidates, which the caller
  // can tell from a single match. The join leaves out users without credentials. Inactive users
  // are still returned; findUser reports that flag.
  for (const std::string_view sql :
       {"SELECT u.id, c.password_hash FROM user_profiles u JOIN credentials c ON c.user_id = u.id"
        " WHERE u.deleted_at IS NULL AND u.username = ?1 COLLATE NOCASE LIMIT 1",
        "SELECT u.id, c.password_hash FROM user_profiles u JOIN credentials c ON c.user_id = u.id"
        " WHERE u.deleted_at IS NULL AND u.phone = ?1 LIMIT 2"}) {
    auto statement = db.prepare(sql);
    if (!statement) return statement.error();
    if (auto bound = statement.value().bindAll({id}); !bound) return bound.error();
    std::vector<LoginCandidate> found;
    while (true) {
      auto more = statement.value().step();
      if (!more) return more.error();
      if (!more.value()) break;
      found.push_back({statement.value().text(0), statement.value().text(1)});
    }
    if (!found.empty()) return found;
  }
  return std::vector<LoginCandidate>{};
}

// An unknown id and a deleted user both give an empty result, while an inactive user is returned
// with the flag false.
Result<std::optional<UserState>> findUser(Database& db, std::string_view userId) {
  auto statement = db.prepare(
      "SELECT id, company_id, role, is_active FROM user_profiles"
      " WHERE id = ?1 AND deleted_at IS NULL");
  if (!statement) return statement.error();
  if (auto bound = statement.value().bindAll({std::string(userId)}); !bound) return bound.error();
  auto more = statement.value().step();
  if (!more) return more.error();
  if (!more.value()) return std::optional<UserState>();
  const auto& row = statement.value();
  return std::optional<UserState>(
      UserState{row.text(0), textOf(row, 1), row.text(2), row.integer(3) != 0});
}

// Sets a first password or replaces the existing one, so a user keeps a single credentials row.
// The caller must pass a finished hash, as nothing is hashed here.
Result<Ok> setPassword(Database& db, std::string_view userId, std::string_view passwordHash) {
  auto done = db.run(
      "INSERT INTO credentials (user_id, password_hash) VALUES (?1, ?2)"
      " ON CONFLICT (user_id) DO UPDATE SET password_hash = excluded.password_hash,"
      " updated_at = strftime('%Y-%m-%dT%H:%M:%fZ','now')",
      {std::string(userId), std::string(passwordHash)});
  if (!done) return done.error();
  return Ok{};
}

Result<Ok> createSession(Database& db, const NewSession& session) {
  auto done = db.run(
      "INSERT INTO auth_sessions (id, user_id, device_fingerprint, platform, app_version)"
      " VALUES (?1, ?2, ?3, ?4, ?5)",
      {session.id, session.userId, session.deviceFingerprint, session.platform,
       session.appVersion});
  if (!done) return done.error();
  return Ok{};
}

// A revoked session is still found, with its flag set, so callers can tell it from an unknown one
// and must check the flag.
Result<std::optional<SessionState>> findSession(Database& db, std::string_view sessionId) {
  auto statement =
      db.prepare("SELECT id, user_id, revoked_at IS NOT NULL FROM auth_sessions WHERE id = ?1");
  if (!statement) return statement.error();
  if (auto bound = statement.value().bindAll({std::string(sessionId)}); !bound) {
    return bound.error();
  }
  auto more = statement.value().step();
  if (!more) return more.error();
  if (!more.value()) return std::optional<SessionState>();
  const auto& row = statement.value();
  return std::optional<SessionState>(SessionState{row.text(0), row.text(1), row.integer(2) != 0});
}

// An unknown id updates no row and still returns Ok.
Result<Ok> markSessionRefreshed(Database& db, std::string_view sessionId) {
  auto done = db.run(
      "UPDATE auth_sessions SET refreshed_at = strftime('%Y-%m-%dT%H:%M:%fZ','now')"
      " WHERE id = ?1",
      {std::string(sessionId)});
  if (!done) return done.error();
  return Ok{};
}

Result<Ok> revokeSessions(Database& db, std::string_view userId, std::string_view sessionId,
                          SignOutScope scope) {
  // Skipping sessions that are already revoked keeps their first revocation time.
  std::string sql =
      "UPDATE auth_sessions SET revoked_at = strftime('%Y-%m-%dT%H:%M:%fZ','now')"
      " WHERE revoked_at IS NULL AND user_id = ?1";
  std::vector<SqlValue> binds = {std::string(userId)};
  if (scope != SignOutScope::Global) {
    // With sessions A, B and C and sessionId B, Local revokes B, Global revokes all three, and the
    // remaining scope revokes A and C. The second value is bound only when the statement has a ?2.
    sql += scope == SignOutScope::Local ? " AND id = ?2" : " AND id <> ?2";
    binds.emplace_back(std::string(sessionId));
  }
  auto done = db.run(sql, binds);
  if (!done) return done.error();
  // Must follow the update, because it picks sessions by revoked_at. It covers all of the user's
  // revoked sessions, including those from earlier calls, so no refresh token of theirs remains.
  auto dropped = db.run(
      "DELETE FROM refresh_tokens WHERE session_id IN"
      " (SELECT id FROM auth_sessions WHERE user_id = ?1 AND revoked_at IS NOT NULL)",
      {std::string(userId)});
  if (!dropped) return dropped.error();
  return Ok{};
}

Result<Ok> insertRefreshToken(Database& db, std::string_view tokenHash, std::string_view sessionId,
                              std::int64_t nowMs) {
  auto done =
      db.run("INSERT INTO refresh_tokens (token_hash, session_id, created_ms) VALUES (?1, ?2, ?3)",
             {std::string(tokenHash), std::string(sessionId), nowMs});
  if (!done) return done.error();
  return Ok{};
}

Result<std::optional<RefreshTokenRow>> findRefreshToken(Database& db, std::string_view tokenHash) {
  auto statement = db.prepare(
      "SELECT session_id, created_ms, rotated_ms, successor_hash FROM refresh_tokens"
      " WHERE token_hash = ?1");
  if (!statement) return statement.error();
  if (auto bound = statement.value().bindAll({std::string(tokenHash)}); !bound) {
    return bound.error();
  }
  auto more = statement.value().step();
  if (!more) return more.error();
  if (!more.value()) return std::optional<RefreshTokenRow>();
  const auto& row = statement.value();
  RefreshTokenRow out{row.text(0), row.integer(1), std::nullopt, std::nullopt};
  // NULL means the token has not been replaced yet, so both optional fields stay empty.
  if (!row.isNull(2)) out.rotatedMs = row.integer(2);
  if (!row.isNull(3)) out.successorHash = row.text(3);
  return std::optional<RefreshTokenRow>(std::move(out));
}

// The old row is kept, with the time and the successor's hash, so a later use of the old token can
// still be recognised. dropRotatedRefreshTokens removes it afterwards.
Result<Ok> markRefreshTokenRotated(Database& db, std::string_view tokenHash,
                                   std::string_view successorHash, std::int64_t nowMs) {
  auto done =
      db.run("UPDATE refresh_tokens SET rotated_ms = ?2, successor_hash = ?3 WHERE token_hash = ?1",
             {std::string(tokenHash), nowMs, std::string(successorHash)});
  if (!done) return done.error();
  return Ok{};
}

// Tokens not yet rotated are kept whatever their age. The limit is exclusive: with usedBeforeMs at
// 5000, a token rotated at 4999 goes and one rotated at 5000 stays.
Result<Ok> dropRotatedRefreshTokens(Database& db, std::string_view sessionId,
                                    std::int64_t usedBeforeMs) {
  auto done = db.run(
      "DELETE FROM refresh_tokens WHERE session_id = ?1 AND rotated_ms IS NOT NULL"
      " AND rotated_ms < ?2",
      {std::string(sessionId), usedBeforeMs});
  if (!done) return done.error();
  return Ok{};
}

}  // namespace zelvora::backend::store
