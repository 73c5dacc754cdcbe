/*
 * Leads an HTTP request to the service that its path names. A preflight is answered at once;
 * otherwise the path is decoded, the API key is compared with the context's, and the service
 * chosen by prefix receives the rest of the path. Replies other than the preflight's pass through
 * withCors, errors included, so that a browser client can read those too.
 */
#include "backend/app/router.h"

#include "backend/auth/auth_api.h"
#include "backend/core/crypto.h"
#include "backend/functions/functions_api.h"
#include "backend/http/cors.h"
#include "backend/http/query_string.h"
#include "backend/rest/rest_api.h"
#include "backend/rpc/rpc_api.h"
#include "common/http/percent_decoding.h"

namespace zelvora::backend::app {

namespace {

// The key travels as the "apikey" header, or as a query parameter where headers cannot
// be set (web sockets).
std::optional<std::string> apiKeyOf(const http::Request& request) {
  // The header wins if both are present. A query string that cannot be parsed counts as carrying
  // no key.
  if (auto header = request.header("apikey")) return header;
  if (const auto params = http::parseQuery(request.query)) {
    for (const auto& [key, value] : *params) {
      if (key == "apikey") return value;
    }
  }
  return std::nullopt;
}

http::Reply dispatch(const http::Request& request, const std::string& path, store::Database& db,
                     auth::AuthContext& context) {
  const auto key = apiKeyOf(request);
  if (!key) {
    return http::jsonResponse(401,
                              {{"message", "No API key found in request"},
                               {"hint", "No `apikey` request header or url param was found."}});
  }
  // Compared in constant time, so that the duration does not show how much of the key matched.
  if (!constantTimeEquals(*key, context.publishableKey)) {
    return http::jsonResponse(
        401, {{"message", "Invalid API key"}, {"hint", "Double check your API key."}});
  }
  // The procedure prefix begins with the table prefix, so it must be tested first; otherwise
  // "/rest/v1/rpc/x" would go to the tables as "rpc/x". The authentication prefix has no final
  // slash: "/auth/v1/token" leaves "/token", the form its handler compares with.
  constexpr std::string_view kRpc = "/rest/v1/rpc/";
  constexpr std::string_view kRest = "/rest/v1/";
  constexpr std::string_view kAuth = "/auth/v1";
  constexpr std::string_view kFunctions = "/functions/v1/";
  // The services receive views into this string, which route() keeps alive until dispatch returns.
  const std::string_view view = path;
  if (view.starts_with(kRpc)) {
    return rpc::handleProcedure(request, view.substr(kRpc.size()), db, context);
  }
  if (view.starts_with(kRest))
    return rest::handleTable(request, view.substr(kRest.size()), db, context);
  if (view.starts_with(kAuth))
    return auth::handleAuth(request, view.substr(kAuth.size()), db, context);
  if (view.starts_with(kFunctions)) {
    return functions::handleFunction(request, view.substr(kFunctions.size()), db, context);
  }
  return http::jsonResponse(404, {{"message", "no Route matched with those values"}});
}

}  // namespace

http::Reply route(const http::Request& request, store::Database& db, auth::AuthContext& context) {
  // Must come before the key check: browsers send a preflight without the apikey header, so it
  // would be refused with 401.
  if (request.method == "OPTIONS") return http::preflightResponse();
  const auto path = zelvora::http::percentDecode(request.path);
  if (!path) return http::withCors(http::jsonResponse(400, {{"message", "malformed path"}}));
  return http::withCors(dispatch(request, *path, db, context));
}

}  // namespace zelvora::backend::app
