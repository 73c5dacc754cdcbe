// Money the drivers and the head office take in and the drivers spend: vouchers lower the
// customer's balance (a head-office voucher also fills the treasury of its currency) and
// expenses are recorded against the driver's day.

#include "backend/mutations/mutation_context.h"
#include "backend/store/document_store.h"

namespace zelvora::backend::mutations {

namespace {

using nlohmann::json;

// Shared by both voucher kinds; source is stored with the voucher and decides whether the treasury
// is filled. The voucher id is looked up before the amount and customer are checked, so a resend
// is answered as a duplicate whatever else has changed since.
Result<json> applyVoucher(MutationContext& context, const std::string& source) {
  const auto& p = context.payload;
  const std::string& id = context.entityId;
  // The id in the payload is optional, but when stated it must match the entity id under which the
  // voucher is stored.
  if (const auto payloadId = p.text("id"); payloadId && *payloadId != id) {
    return rejection("INVALID_MUTATION_FIELDS", "the payload names another voucher");
  }
  auto existing = store::companyOfRow(context.db, "payment_vouchers", id);
  if (!existing) return existing.error();
  // The company's own voucher counts as success and returns before any money moves, so the balance
  // is lowered once.
  if (existing.value()) {
    if (*existing.value() != context.companyId()) return forbidden("the voucher id is taken");
    return json{{"duplicate_voucher", true}};
  }
  auto customerId = p.requireText("customerId", "customer_id");
  if (!customerId) return customerId.error();
  const auto amount = p.integer("amountMinor", "amount_minor");
  if (!amount || *amount <= 0) {
    return rejection("INVALID_VOUCHER_AMOUNT", "a voucher's amount must be above 0");
  }
  auto customer = reachableCustomer(context, customerId.value());
  if (!customer) return customer.error();
  // A missing currency means that of the customer's account. Amounts are not converted, so a
  // different one is refused.
  const auto currency = p.text("currency").value_or(customer.value().currency);
  if (currency != customer.value().currency) {
    return rejection("CURRENCY_MISMATCH",
                     "the customer's account is in " + customer.value().currency);
  }
  // Customer and collector names are stored beside their ids. An exchange rate that is absent, 0
  // or negative is stored as 1.
  store::VoucherRow voucher{
      id,
      context.companyId(),
      p.text("voucherNumber", "voucher_number"),
      p.text("businessDate", "business_date"),
      customer.value().id,
      customer.value().name,
      context.principal.userId,
      context.actor.fullName,
      source,
      currency,
      *amount,
      std::max<std::int64_t>(
          1, p.integer("exchangeRateAtCollection", "exchange_rate_at_collection").value_or(1)),
      p.text("notes")};
  if (auto stored = store::insertVoucher(context.db, voucher); !stored) return stored.error();
  // The sign is turned because a payment lowers what is owed: 250 on a balance of 0 gives -250.
  if (auto moved = store::moveCustomerBalance(context.db, voucher.companyId, voucher.customerId,
                                              -voucher.amount);
      !moved) {
    return moved.error();
  }
  // Cash taken by a driver is still with the driver, so it is not added here; approving the
  // driver's settlement books it.
  if (source == "manager_hq") {
    if (auto added = store::addToTreasury(context.db, voucher.companyId, currency, *amount);
        !added) {
      return added.error();
    }
  }
  auto noticed = store::notifyManagers(
      context.db, voucher.companyId,
      {"new_voucher", "سند قبض جديد", voucher.collectedByName + " — " + voucher.customerName,
       "voucher", voucher.id},
      context.nowMs);
  // A notice that can't be stored fails the voucher as a whole.
  if (!noticed) return noticed.error();
  return json::object();
}

}  // namespace

Result<json> applyDriverVoucher(MutationContext& context) {
  return applyVoucher(context, "driver");
}

Result<json> applyHqVoucher(MutationContext& context) {
  if (!context.byManager()) return forbidden("head-office vouchers are managers' work");
  return applyVoucher(context, "manager_hq");
}

// Records the expense under the calling user and touches neither a customer balance nor the
// treasury.
Result<json> applyExpense(MutationContext& context) {
  const auto& p = context.payload;
  const std::string& id = context.entityId;
  // An absent or empty driver id stands for the caller; naming another user is refused, for
  // managers too.
  if (const auto driver = p.text("driverId", "driver_id");
      driver && !driver->empty() && *driver != context.principal.userId) {
    return forbidden("an expense is recorded by its own driver");
  }
  auto existing = store::companyOfRow(context.db, "driver_expenses", id);
  if (!existing) return existing.error();
  // A resent expense is answered as a duplicate and not stored again.
  if (existing.value()) {
    if (*existing.value() != context.companyId()) return forbidden("the expense id is taken");
    return json{{"duplicate_expense", true}};
  }
  const auto amount = p.integer("amountMinor", "amount_minor");
  if (!amount || *amount <= 0) {
    return rejection("VALIDATION_ERROR", "an expense's amount must be above 0");
  }
  // There is no customer account to take a currency from, so it must be stated.
  const auto currency = p.text("currency").value_or("");
  if (currency != "SYP" && currency != "USD") {
    return rejection("INVALID_MUTATION_FIELDS", "an expense needs its currency");
  }
  std::string category = p.text("category").value_or("fuel");
  // An unknown category is not refused but stored as fuel, the same as a missing one: "parking"
  // becomes "fuel".
  if (category != "maintenance" && category != "food" && category != "other") category = "fuel";
  auto stored =
      store::insertExpense(context.db, {id, context.companyId(), context.principal.userId,
                                        p.text("businessDate", "business_date"), category,
                                        p.text("description").value_or(""), currency, *amount});
  if (!stored) return stored.error();
  return json::object();
}

}  // namespace zelvora::backend::mutations
