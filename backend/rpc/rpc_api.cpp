/*
 * Answers calls to named procedures. A request passes the method check, authentication and body
 * parsing in turn, then is dispatched on the procedure's name to the function that does the work.
 * Each known procedure first has its company argument checked against the signed-in account.
 * Successful invoice corrections and newly applied mutations are also published to the change
 * feed. Failures travel back as Result errors and become PostgREST-style responses in one place.
 */
#include "backend/rpc/rpc_api.h"

#include "backend/auth/principal.h"
#include "backend/core/fault.h"
#include "backend/http/json_body.h"
#include "backend/mutations/apply_mutation.h"
#include "backend/realtime/change_feed.h"
#include "backend/rest/postgrest_error.h"
#include "backend/rpc/gps_points.h"
#include "backend/rpc/invoice_corrections.h"
#include "backend/rpc/visible_ids.h"

namespace zelvora::backend::rpc {

namespace {

using nlohmann::json;

// nlohmann's default object keeps its keys sorted, so the names come out alphabetically whatever
// order the caller sent: p_points and p_company_id give "p_company_id, p_points".
std::string argumentNames(const json& args) {
  std::string names;
  for (const auto& [key, value] : args.items()) names += (names.empty() ? "" : ", ") + key;
  return names;
}

// Also used when a known procedure lacks a required argument: functions are looked up by name and
// argument names together, so a wrong argument set reads as a missing function.
Error unknownFunction(std::string_view name, const json& args) {
  return fault(Fault::UnknownFunction, "Could not find the function public." + std::string(name) +
                                           "(" + argumentNames(args) + ") in the schema cache");
}

// The procedures act on the caller's own company only, named by p_company_id.
Result<Ok> checkCompany(std::string_view name, const json& args, const auth::Principal& principal) {
  // The contains test has to come first: operator[] on a const json object has undefined behaviour
  // for an absent key.
  if (!args.contains("p_company_id") || !args["p_company_id"].is_string()) {
    return unknownFunction(name, args);
  }
  if (args["p_company_id"].get<std::string>() != principal.companyId ||
      (!principal.isDriver() && !principal.isManager())) {
    return fault(Fault::Forbidden,
                 "permission denied for company " + args["p_company_id"].get<std::string>());
  }
  return Ok{};
}

Result<json> batchGpsBreadcrumbs(store::Database& db, const auth::Principal& principal,
                                 const json& args) {
  if (!args.contains("p_points")) return unknownFunction("rpc_batch_gps_breadcrumbs", args);
  if (!principal.isActive) return fault(Fault::Forbidden, "permission denied: account inactive");
  // Company and user come from the authenticated principal, not from the arguments.
  auto batch = readPoints(args["p_points"], principal.companyId, principal.userId);
  if (!batch) return batch.error();
  auto stored =
      store::storeBreadcrumbs(db, principal.companyId, principal.userId, batch.value().points);
  if (!stored) return stored.error();
  // "rejected" counts points dropped while reading the batch; the other two counts come from
  // storing what was left.
  return json{{"inserted", stored.value().inserted},
              {"duplicates", stored.value().duplicates},
              {"rejected", batch.value().rejected}};
}

// Runs after the mutation's transaction has committed, so no subscriber hears of a change
// that could still roll back.
void announceCommitted(const json& args, std::int64_t nowMs) {
  // An absent argument becomes an empty string here. changeOfMutation may yield nothing, and then
  // nothing is published.
  const auto change =
      realtime::changeOfMutation(args.value("p_company_id", ""), args.value("p_entity_type", ""),
                                 args.value("p_entity_id", ""), nowMs);
  if (change) realtime::publishChange(*change);
}

Result<json> call(std::string_view name, store::Database& db, const auth::Principal& principal,
                  const json& args, std::int64_t nowMs) {
  if (name == "rpc_sync_visible_ids") {
    if (auto allowed = checkCompany(name, args, principal); !allowed) return allowed.error();
    return visibleIds(db, principal);
  }
  if (name == "rpc_batch_gps_breadcrumbs") {
    if (auto allowed = checkCompany(name, args, principal); !allowed) return allowed.error();
    return batchGpsBreadcrumbs(db, principal, args);
  }
  if (name == "apply_outbox_mutation_v1") {
    if (auto allowed = checkCompany(name, args, principal); !allowed) return allowed.error();
    auto applied = mutations::applyOutboxMutation(db, principal, args, nowMs);
    // A replayed mutation reports already_processed and is not announced again. An answer without
    // the flag counts as newly applied.
    if (applied && !applied.value().value("already_processed", false))
      announceCommitted(args, nowMs);
    return applied;
  }
  if (name == "rpc_manager_amend_invoice" || name == "rpc_manager_void_invoice" ||
      name == "rpc_manager_inspect_driver_day") {
    if (auto allowed = checkCompany(name, args, principal); !allowed) return allowed.error();
    // Returns before the correction path, so inspecting a day publishes no change.
    if (name == "rpc_manager_inspect_driver_day") return inspectDriverDay(db, principal, args);
    auto corrected = name == "rpc_manager_amend_invoice" ? amendInvoice(db, principal, args, nowMs)
                                                         : voidInvoice(db, principal, args, nowMs);
    if (corrected) {
      // Voiding is announced as an UPDATE too, just like amending.
      realtime::publishChange(
          {principal.companyId,
           "invoices",
           "UPDATE",
           {{"id", args.value("p_invoice_id", "")}, {"company_id", principal.companyId}},
           nowMs});
    }
    return corrected;
  }
  return unknownFunction(name, args);
}

}  // namespace

http::Response handleProcedure(const http::Request& request, std::string_view name,
                               store::Database& db, const auth::AuthContext& context) {
  if (request.method != "POST") {
    return rest::postgrestError(fault(Fault::MethodNotAllowed, "procedures are called with POST"));
  }
  auto principal = auth::authenticate(db, request, context.publishableKey,
                                      context.sessions.secret(), context.nowSeconds());
  if (!principal) return rest::postgrestError(principal.error());
  // Two levels: the Result holds an authentication error, while an empty value inside a successful
  // Result means no one is signed in.
  if (!principal.value()) {
    return rest::postgrestError(fault(Fault::Anonymous, "Anonymous access is disabled"));
  }
  // An empty body counts as {}, so a procedure then answers with its missing-argument error.
  // Arrays and bare values such as [1] parse but are refused below.
  const auto args = request.body.empty() ? json::object() : http::parseJsonBody(request.body);
  if (args.is_discarded() || !args.is_object()) {
    return rest::postgrestError(fault(Fault::InvalidBody, "Empty or invalid json"));
  }
  auto answer = call(name, db, *principal.value(), args, context.nowMs());
  if (!answer) return rest::postgrestError(answer.error());
  return http::jsonResponse(200, answer.value());
}

}  // namespace zelvora::backend::rpc
