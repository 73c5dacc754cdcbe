/*
 * Puts the cross-origin headers on answers. A preflight gets an empty 204 with the permitted
 * methods and headers, and other replies pass through withCors. Both use addCorsHeaders, which
 * sets and does not append, so repeating it adds no duplicates.
 */
#include "backend/http/cors.h"

namespace zelvora::backend::http {

namespace {

constexpr std::string_view kAllowedHeaders =
    "authorization, x-client-info, apikey, content-type, x-zelvora-device, prefer, range, "
    "range-unit, accept, accept-profile, content-profile, x-supabase-api-version, "
    "x-retry-count, x-region, traceparent, tracestate, baggage";
constexpr std::string_view kAllowedMethods = "GET, HEAD, POST, PUT, PATCH, DELETE, OPTIONS";
constexpr std::string_view kExposedHeaders =
    "Content-Range, Content-Location, Preference-Applied, X-Supabase-Api-Version";

}  // namespace

Response preflightResponse() {
  Response response;
  response.status = 204;
  response.setHeader("Access-Control-Allow-Methods", std::string(kAllowedMethods));
  response.setHeader("Access-Control-Allow-Headers", std::string(kAllowedHeaders));
  // In seconds: 86400 is 24 hours.
  response.setHeader("Access-Control-Max-Age", "86400");
  addCorsHeaders(response);
  return response;
}

void addCorsHeaders(Response& response) {
  response.setHeader("Access-Control-Allow-Origin", "*");
  response.setHeader("Access-Control-Expose-Headers", std::string(kExposedHeaders));
}

Reply withCors(Reply reply) {
  addCorsHeaders(reply.response);
  if (reply.then) {
    // Wraps the next step so that its reply goes through withCors again, which covers a chain of
    // any length.
    reply.then = [next = std::move(reply.then)](store::Database& db) { return withCors(next(db)); };
  }
  return reply;
}

}  // namespace zelvora::backend::http
