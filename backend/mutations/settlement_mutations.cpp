// End-of-day settlements: a driver hands over the day's cash, a manager approves it (the
// cash enters the treasuries, once) or disputes it (the driver submits again). Money taken
// after a handover that stands (pending or approved) goes in a supplementary settlement of
// the same day: the device counts only what came after the standing one, so each stands.

#include "backend/core/instant.h"
#include "backend/mutations/mutation_context.h"
#include "backend/store/document_store.h"
#include "backend/store/settlement_store.h"

namespace zelvora::backend::mutations {

namespace {

using nlohmann::json;

// The id in the payload wins over the entity id. The result is a copy of the row, so its status
// and amounts stay as they were read even after the caller updates the settlement.
Result<store::SettlementRow> targetSettlement(MutationContext& context) {
  const auto id = context.payload.text("settlementId", "settlement_id").value_or(context.entityId);
  auto found = store::findSettlement(context.db, context.companyId(), id);
  if (!found) return found.error();
  if (!found.value()) return rejection("SETTLEMENT_NOT_FOUND", "no settlement " + id);
  return *found.value();
}

}  // namespace

// A driver submits only for themselves. A repeated id is answered before anything is validated or
// written; otherwise a disputed hand-over of the same day is superseded, the new row is stored and
// the managers are notified.
Result<json> applySubmitSettlement(MutationContext& context) {
  const auto& p = context.payload;
  const std::string& id = context.entityId;
  // Naming the driver is optional: an absent or empty field means the caller, and any other id is
  // refused.
  if (const auto driver = p.text("driverId", "driver_id");
      driver && !driver->empty() && *driver != context.principal.userId) {
    return forbidden("a settlement is submitted by its own driver");
  }
  auto existing = store::companyOfRow(context.db, "driver_settlements", id);
  if (!existing) return existing.error();
  // The same id from the same company is taken as a resend, which must not supersede a hand-over
  // or notify the managers a second time.
  if (existing.value()) {
    if (*existing.value() != context.companyId()) return forbidden("the settlement id is taken");
    return json{{"duplicate_settlement", true}};
  }
  auto dateStr = p.requireText("dateStr", "date_str");
  if (!dateStr) return dateStr.error();
  store::SettlementRow row;
  row.id = id;
  row.companyId = context.companyId();
  row.driverId = context.principal.userId;
  row.driverName = context.actor.fullName;
  row.dateStr = dateStr.value();
  // Amounts left out count as 0. SYP is kept in its own unit and USD in cents, so 12.50 dollars
  // arrives as 1250.
  row.expectedSyp = p.integer("expectedSyp", "expected_syp").value_or(0);
  row.handedSyp = p.integer("handedSyp", "handed_syp").value_or(0);
  row.expectedUsdCents = p.integer("expectedUsdCents", "expected_usd_cents").value_or(0);
  row.handedUsdCents = p.integer("handedUsdCents", "handed_usd_cents").value_or(0);
  row.notes = p.text("notes");
  // Approval adds these amounts to the treasuries as they stand, so a negative one would take cash
  // out. Zero is allowed, and the expected amounts are not limited.
  if (row.handedSyp < 0 || row.handedUsdCents < 0) {
    return rejection("VALIDATION_ERROR", "handed cash below 0");
  }
  // A disputed hand-over is replaced by the new one, which counts the whole day again.
  if (auto superseded =
          store::supersedeDisputedSettlements(context.db, row.companyId, row.driverId, row.dateStr);
      !superseded) {
    return superseded.error();
  }
  // Comes after the superseding step, so that step cannot act on the row being inserted.
  if (auto stored = store::insertSettlement(context.db, row); !stored) return stored.error();
  auto noticed = store::notifyManagers(context.db, row.companyId,
                                       {"settlement_pending", "تسوية بانتظار الاعتماد",
                                        row.driverName + " — " + row.dateStr, "settlement", row.id},
                                       context.nowMs);
  if (!noticed) return noticed.error();
  return json::object();
}

// The status read at the start decides whether cash moves: the settlement is marked approved first
// and its handed amounts are added afterwards. A failure between these steps returns an error and
// leaves the undoing to the mutation's transaction.
Result<json> applyApproveSettlement(MutationContext& context) {
  if (!context.byManager()) return forbidden("settlements are approved by managers");
  auto settlement = targetSettlement(context);
  if (!settlement) return settlement.error();
  const auto& s = settlement.value();
  // This early answer is what lets the cash enter only once; without it a repeated approval would
  // add the amounts again.
  if (s.status == "approved") return json{{"already_approved", true}};
  if (s.status == "superseded") {
    return rejection("VALIDATION_ERROR", "a newer settlement replaced " + s.id);
  }
  if (auto done = store::approveSettlement(context.db, s.companyId, s.id, context.actor.fullName,
                                           formatInstant(context.nowMs));
      !done) {
    return done.error();
  }
  // One settlement feeds two treasuries with no conversion: handedSyp 50000 and handedUsdCents
  // 1250 add 50000 to SYP and 1250 to USD. An amount of 0 is passed on as well.
  for (const auto& [currency, amount] :
       {std::pair{"SYP", s.handedSyp}, std::pair{"USD", s.handedUsdCents}}) {
    if (auto added = store::addToTreasury(context.db, s.companyId, currency, amount); !added) {
      return added.error();
    }
  }
  // The flag is sent as false too, so the client can tell a fresh approval from a repeated one.
  return json{{"already_approved", false}};
}

// A pending settlement can be disputed, and so can one already disputed, whose reason is then
// given anew. A reason left out is passed on as an empty string.
Result<json> applyDisputeSettlement(MutationContext& context) {
  if (!context.byManager()) return forbidden("settlements are disputed by managers");
  auto settlement = targetSettlement(context);
  if (!settlement) return settlement.error();
  // Approved cash is already in the treasuries and a superseded row has been replaced, so neither
  // may be reopened.
  if (settlement.value().status == "approved" || settlement.value().status == "superseded") {
    return rejection("VALIDATION_ERROR",
                     "settlement " + settlement.value().id + " is " + settlement.value().status);
  }
  auto done = store::disputeSettlement(context.db, context.companyId(), settlement.value().id,
                                       context.payload.text("reason").value_or(""));
  if (!done) return done.error();
  return json::object();
}

}  // namespace zelvora::backend::mutations
