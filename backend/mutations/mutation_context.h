#pragma once

// What every outbox mutation kind is applied with: the caller, the caller's profile, the
// target id and the payload, inside the mutation's transaction.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "backend/auth/principal.h"
#include "backend/mutations/payload.h"
#include "backend/store/database.h"
#include "backend/store/ledger_store.h"
#include "common/result.h"

namespace zelvora::backend::mutations {

struct MutationContext {
  store::Database& db;
  const auth::Principal& principal;
  const store::UserRow& actor;
  const std::string& entityId;
  Payload payload;
  std::int64_t nowMs = 0;

  const std::string& companyId() const { return principal.companyId; }
  bool byManager() const { return principal.isManager(); }
};

// A kind's handler answers the fields it adds to the mutation's answer.
using KindHandler = Result<nlohmann::json> (*)(MutationContext&);

Error forbidden(const std::string& explanation);

// The customer of the company the caller may act on: a driver only on own or unassigned
// customers. Anything else is "CUSTOMER_NOT_FOUND", so that ids of others stay unseen.
Result<store::CustomerRow> reachableCustomer(MutationContext& context,
                                             const std::string& customerId);

Result<nlohmann::json> applyInvoice(MutationContext& context);
Result<nlohmann::json> applyDriverVoucher(MutationContext& context);
Result<nlohmann::json> applyHqVoucher(MutationContext& context);
Result<nlohmann::json> applyExpense(MutationContext& context);
Result<nlohmann::json> applyVisit(MutationContext& context);
Result<nlohmann::json> applyCustomer(MutationContext& context);
Result<nlohmann::json> applyCustomerGps(MutationContext& context);
Result<nlohmann::json> applySubmitSettlement(MutationContext& context);
Result<nlohmann::json> applyApproveSettlement(MutationContext& context);
Result<nlohmann::json> applyDisputeSettlement(MutationContext& context);
Result<nlohmann::json> applyProductGroup(MutationContext& context);
Result<nlohmann::json> applyProduct(MutationContext& context);
Result<nlohmann::json> applyAdjustProductStock(MutationContext& context);
Result<nlohmann::json> applyExchangeRate(MutationContext& context);
Result<nlohmann::json> applyCompanyHeader(MutationContext& context);
Result<nlohmann::json> applyDriverPermissions(MutationContext& context);
Result<nlohmann::json> applyResolveQuarantine(MutationContext& context);
Result<nlohmann::json> applyShopRequest(MutationContext& context);
Result<nlohmann::json> applyReviewShopRequest(MutationContext& context);
Result<nlohmann::json> applyWeeklyRouteDay(MutationContext& context);

}  // namespace zelvora::backend::mutations
