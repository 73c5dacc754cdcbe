/*
 * Answers the authentication endpoints, chosen by path and method. Asking for the current user and
 * signing out first resolve the bearer token to a principal, while a refresh relies on the refresh
 * token in the body. Two translators turn errors into HTTP answers, one for refusals of the
 * session layer and one for a caller that could not be established. Every answer carries the API
 * version header, on which the client's reading of error codes depends.
 */
#include "backend/auth/auth_api.h"

#include <nlohmann/json.hpp>

#include "backend/auth/auth_user.h"
#include "backend/auth/principal.h"
#include "backend/core/fault.h"
#include "backend/http/json_body.h"
#include "backend/http/query_string.h"
#include "backend/store/catalog.h"
#include "backend/store/table_reader.h"

namespace zelvora::backend::auth {

namespace {

using nlohmann::json;

// With this header the library takes the error code from the body's `code`.
constexpr std::string_view kApiVersion = "2024-01-01";

// Adds the version header to JSON answers; an answer built without this function has to set it
// itself, as signOut does.
http::Response authJson(int status, const json& body) {
  auto response = http::jsonResponse(status, body);
  response.setHeader("X-Supabase-Api-Version", std::string(kApiVersion));
  return response;
}

// Code and text each appear under two names, so a client finds them whichever name it reads.
http::Response authError(int status, std::string_view code, std::string_view message) {
  return authJson(status,
                  {{"code", code}, {"error_code", code}, {"msg", message}, {"message", message}});
}

// Errors of the session layer carry "code: message".
http::Response refusal(const Error& error) {
  // Only a Rejected fault is answered as the client's mistake; any other becomes a 500 and keeps
  // its message unsplit.
  if (faultOf(error) != Fault::Rejected) return authError(500, "unexpected_failure", error.message);
  // Splits at the first separator: "some_code: Some text: more" gives the code "some_code" and the
  // message "Some text: more".
  const auto colon = error.message.find(": ");
  return authError(400, error.message.substr(0, colon), error.message.substr(colon + 2));
}

// The caller of /user and /logout, with the authentication service's error answers.
Result<Principal> caller(const http::Request& request, store::Database& db,
                         const AuthContext& context) {
  const auto token = bearerToken(request);
  // The publishable key as bearer token means that nobody is signed in. Without this test it would
  // be treated as an access token, and the caller would hear of a bad token, not of a missing
  // sign-in.
  if (!token || *token == context.publishableKey) {
    return fault(Fault::Anonymous, "This endpoint requires a Bearer token");
  }
  return principalFromToken(db, *token, context.sessions.secret(), context.nowSeconds());
}

http::Response callerError(const Error& error) {
  // A missing sign-in is 401, an ended session or unusable token 403. Expired and invalid tokens
  // share one code; only the appended message tells them apart.
  switch (faultOf(error)) {
    case Fault::Anonymous:
      return authError(401, "no_authorization", error.message);
    case Fault::SessionEnded:
      return authError(403, "session_not_found",
                       "Session from session_id claim in JWT does not exist");
    case Fault::TokenExpired:
    case Fault::InvalidToken:
      return authError(403, "bad_jwt",
                       "invalid JWT: unable to parse or verify signature, " + error.message);
    default:
      return authError(500, "unexpected_failure", error.message);
  }
}

http::Response currentUser(const http::Request& request, store::Database& db,
                           const AuthContext& context) {
  auto principal = caller(request, db, context);
  if (!principal) return callerError(principal.error());
  // The token supplies just the user's id. The profile is read afresh, so the answer shows the row
  // as it is now and not what held when the token was signed.
  auto profile =
      store::readRowById(db, *store::findTable("user_profiles"), principal.value().userId);
  if (!profile || !profile.value()) return authError(404, "user_not_found", "User not found");
  return authJson(200, authUserOf(*profile.value()));
}

http::Response refreshToken(const http::Request& request, store::Database& db,
                            const AuthContext& context) {
  // The conditions depend on their order: a body that is not JSON comes back as discarded, and the
  // constant operator[] may only be used once contains has found the key.
  const auto body = http::parseJsonBody(request.body);
  if (body.is_discarded() || !body.is_object() || !body.contains("refresh_token") ||
      !body["refresh_token"].is_string()) {
    return authError(400, "validation_failed", "refresh_token is required");
  }
  auto tokens = context.sessions.refresh(db, body["refresh_token"].get<std::string>());
  if (!tokens) return refusal(tokens.error());
  auto profile = store::readRowById(db, *store::findTable("user_profiles"), tokens.value().userId);
  if (!profile || !profile.value()) return authError(404, "user_not_found", "User not found");
  // The user comes from the profile row, the lifetime from the context's clock, the same one that
  // the session issuer uses.
  return authJson(200, sessionJson(tokens.value(), *profile.value(), context.nowSeconds()));
}

http::Response signOut(const http::Request& request, const http::QueryParams& params,
                       store::Database& db, const AuthContext& context) {
  auto principal = caller(request, db, context);
  if (!principal) return callerError(principal.error());
  // Without a scope parameter the sign-out is global. An unknown value ends the request before any
  // session is revoked.
  auto scope = store::SignOutScope::Global;
  for (const auto& [key, value] : params) {
    if (key != "scope") continue;
    if (value == "local")
      scope = store::SignOutScope::Local;
    else if (value == "others")
      scope = store::SignOutScope::Others;
    else if (value != "global")
      return authError(400, "validation_failed", "unknown scope");
  }
  // Both ids are needed, since "local" and "others" are meant relative to the session that the
  // token belongs to.
  if (auto revoked =
          store::revokeSessions(db, principal.value().userId, principal.value().sessionId, scope);
      !revoked) {
    return authError(500, "unexpected_failure", revoked.error().message);
  }
  // A 204 has no body, so this answer is not made by authJson and sets the version header by hand.
  http::Response response;
  response.status = 204;
  response.setHeader("X-Supabase-Api-Version", std::string(kApiVersion));
  return response;
}

}  // namespace

http::Response handleAuth(const http::Request& request, std::string_view path, store::Database& db,
                          const AuthContext& context) {
  // Parsed ahead of the endpoint choice, so a malformed query string is refused on every path,
  // /health included.
  const auto params = http::parseQuery(request.query);
  if (!params) return authError(400, "validation_failed", "malformed query string");
  if (path == "/health" && (request.method == "GET" || request.method == "HEAD")) {
    return authJson(200, {{"version", "zelvora-backend"},
                          {"name", "GoTrue"},
                          {"description", "The authentication service of the Zelvora backend"}});
  }
  if (path == "/token" && request.method == "POST") {
    // The grant type is looked for in the query string, not in the body. A missing one gets the
    // same answer as an unsupported one.
    for (const auto& [key, value] : *params) {
      if (key == "grant_type" && value == "refresh_token")
        return refreshToken(request, db, context);
    }
    return authError(400, "unsupported_grant_type",
                     "only refresh_token is granted here; sign in through the auth-login function");
  }
  if (path == "/user" && request.method == "GET") return currentUser(request, db, context);
  if (path == "/logout" && request.method == "POST") return signOut(request, *params, db, context);
  // A known path with another method also ends here: GET /logout is answered with 404, not 405.
  return authError(404, "not_found", "Not found");
}

}  // namespace zelvora::backend::auth
