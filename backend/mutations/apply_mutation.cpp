/*
 * Applies one outbox entry at most once per mutation id. The arguments are checked and the kind is
 * looked up in a table before the database is touched. Inside one transaction the id is then
 * looked up in the log: a known id gets its stored result, a new one runs the handler of its kind
 * and is logged with the fields the handler returned.
 */
#include "backend/mutations/apply_mutation.h"

#include <string_view>

#include "backend/mutations/mutation_context.h"

namespace zelvora::backend::mutations {

namespace {

using nlohmann::json;

// Counted in bytes, as std::string::size() does: 128 passes, 129 is rejected.
constexpr std::size_t kMaxIdLength = 128;

struct KindRow {
  std::string_view kind;
  KindHandler handler;
};

// Both the dispatch and appliedKinds() read this table, so a new row is enough to accept and list
// a kind. Two names may share a handler, as the two for submitting a settlement do.
constexpr KindRow kKinds[] = {
    {"invoice", applyInvoice},
    {"driver_voucher", applyDriverVoucher},
    {"voucher", applyHqVoucher},
    {"expense", applyExpense},
    {"visit", applyVisit},
    {"customer", applyCustomer},
    {"update_customer_gps", applyCustomerGps},
    {"shop_request", applyShopRequest},
    {"review_shop_request", applyReviewShopRequest},
    {"weekly_route_day", applyWeeklyRouteDay},
    {"product_group", applyProductGroup},
    {"product", applyProduct},
    {"adjust_product_stock", applyAdjustProductStock},
    {"company_exchange_rate", applyExchangeRate},
    {"company_header", applyCompanyHeader},
    {"driver_permissions", applyDriverPermissions},
    {"submit_settlement", applySubmitSettlement},
    {"settlement", applySubmitSettlement},
    {"approve_settlement", applyApproveSettlement},
    {"dispute_settlement", applyDisputeSettlement},
    {"resolve_damaged_quarantine", applyResolveQuarantine},
};

KindHandler handlerOf(std::string_view kind) {
  for (const auto& row : kKinds) {
    if (row.kind == kind) return row.handler;
  }
  return nullptr;
}

Result<std::string> idArgument(const json& args, const char* name) {
  const auto it = args.find(name);
  // The type test comes first, because get<std::string>() throws on a value that is not a string.
  if (it == args.end() || !it->is_string() || it->get<std::string>().empty() ||
      it->get<std::string>().size() > kMaxIdLength) {
    return rejection("INVALID_MUTATION_FIELDS", std::string(name) + " must be a non-empty id");
  }
  return it->get<std::string>();
}

json answer(const std::string& kind, const std::string& entityId, json fields, bool repeated) {
  // A handler may return null or another non-object, which becomes an empty object. The common
  // fields are set last and replace any of the same name.
  json out = fields.is_object() ? std::move(fields) : json::object();
  out["ok"] = true;
  out["entity_type"] = kind;
  out["entity_id"] = entityId;
  out["already_processed"] = repeated;
  return out;
}

}  // namespace

std::vector<std::string_view> appliedKinds() {
  std::vector<std::string_view> kinds;
  kinds.reserve(std::size(kKinds));
  for (const auto& row : kKinds) kinds.push_back(row.kind);
  return kinds;
}

Result<json> applyOutboxMutation(store::Database& db, const auth::Principal& principal,
                                 const json& args, std::int64_t nowMs) {
  auto mutationId = idArgument(args, "p_mutation_id");
  if (!mutationId) return mutationId.error();
  auto kind = idArgument(args, "p_entity_type");
  if (!kind) return kind.error();
  auto entityId = idArgument(args, "p_entity_id");
  if (!entityId) return entityId.error();
  const auto payload = args.find("p_payload");
  if (payload == args.end() || !payload->is_object()) {
    return rejection("INVALID_MUTATION_FIELDS", "p_payload must be an object");
  }
  const KindHandler handler = handlerOf(kind.value());
  if (handler == nullptr) {
    return rejection("UNSUPPORTED_ENTITY_TYPE",
                     "outbox mutations of kind \"" + kind.value() + "\" are not applied");
  }
  // Checked ahead of the log, so an inactive account gets no stored result either.
  if (!principal.isActive) return forbidden("the account is inactive");

  return store::inTransaction(db, [&]() -> Result<json> {
    auto applied = store::findAppliedMutation(db, mutationId.value());
    if (!applied) return applied.error();
    if (applied.value()) {
      // An id is only ever answered to the user who used it first: a colleague replaying it
      // would learn what it did (an invoice's number, say).
      if (applied.value()->companyId != principal.companyId ||
          applied.value()->actorUserId != principal.userId) {
        return forbidden("the mutation id belongs to another user");
      }
      // The handler is not run again; the fields come from the log.
      return answer(applied.value()->entityType, entityId.value(), applied.value()->result, true);
    }
    auto actor = store::findUser(db, principal.companyId, principal.userId);
    if (!actor) return actor.error();
    if (!actor.value()) return forbidden("the account is not a member of the company");
    MutationContext context{db,   principal, *actor.value(), entityId.value(), Payload(*payload),
                            nowMs};
    auto fields = handler(context);
    // A failure returns before the id is logged, so the device can send the same id again and have
    // it tried anew.
    if (!fields) return fields.error();
    // Logs the fields as the handler gave them, without the common ones, which answer() adds
    // afresh for each reply.
    auto recorded = store::recordAppliedMutation(
        db, mutationId.value(),
        store::AppliedMutation{principal.companyId, principal.userId, kind.value(), fields.value()},
        entityId.value());
    if (!recorded) return recorded.error();
    return answer(kind.value(), entityId.value(), fields.value(), false);
  });
}

}  // namespace zelvora::backend::mutations
