// The company's own settings, drivers' permissions and the settling of damaged returns:
// managers' work, each limited to the fields it may set.

#include "backend/core/instant.h"
#include "backend/mutations/field_specs.h"
#include "backend/mutations/mutation_context.h"

namespace zelvora::backend::mutations {

namespace {

using nlohmann::json;

// The row is addressed by the company of the context as well as by its id, and that company is
// never read from the payload. An updateRow that reports false becomes a rejection with the
// caller's code, while a store error passes through unchanged.
Result<json> updateOwn(MutationContext& context, std::string_view table, const std::string& id,
                       const store::Assignments& values, std::string_view missingCode) {
  auto updated = store::updateRow(context.db, table, context.companyId(), id, values);
  if (!updated) return updated.error();
  if (!updated.value()) return rejection(missingCode, "no row " + id);
  return json::object();
}

}  // namespace

Result<json> applyExchangeRate(MutationContext& context) {
  if (!context.byManager()) return forbidden("the exchange rate is set by managers");
  // The company is itself the entity here, so the id the mutation names must be the manager's own
  // company.
  if (context.entityId != context.companyId()) return forbidden("another company's rate");
  const auto rate = context.payload.integer("activeExchangeRate", "active_exchange_rate");
  // A missing rate is refused together with 0 and negative ones. The floor of 1 is the same one
  // convertCurrency falls back to, so a stored rate is used there as it is.
  if (!rate || *rate < 1) return rejection("VALIDATION_ERROR", "an exchange rate below 1");
  return updateOwn(context, "companies", context.companyId(), {{"active_exchange_rate", *rate}},
                   "TARGET_NOT_FOUND");
}

Result<json> applyCompanyHeader(MutationContext& context) {
  if (!context.byManager()) return forbidden("the company header is set by managers");
  if (context.entityId != context.companyId()) return forbidden("another company's header");
  // Only these six columns can be set from here, whatever else the payload holds. Null clears the
  // logo or the footer note, but for the other four it is an error.
  auto values = assignmentsFrom(
      context.payload, {{"name", "name", FieldType::Text},
                        {"managerName", "manager_name", FieldType::Text},
                        {"phone", "phone", FieldType::Text},
                        {"address", "address", FieldType::Text},
                        {"logoUrl", "logo_url", FieldType::OptionalText},
                        {"invoiceFooterNote", "invoice_footer_note", FieldType::OptionalText}});
  if (!values) return values.error();
  return updateOwn(context, "companies", context.companyId(), values.value(), "TARGET_NOT_FOUND");
}

Result<json> applyDriverPermissions(MutationContext& context) {
  if (!context.byManager()) return forbidden("permissions are set by managers");
  const auto driverId = context.payload.text("driverId", "driver_id").value_or(context.entityId);
  auto driver = store::findUser(context.db, context.companyId(), driverId);
  if (!driver) return driver.error();
  // A user with another role is answered like a missing one. This must come before the update,
  // which writes to user_profiles by id and does not look at the role itself.
  if (!driver.value() || driver.value()->role != "driver") {
    return rejection("DRIVER_NOT_FOUND", "no driver " + driverId);
  }
  // Null for maxOverridePercent clears the cap, and isWithinOverrideCap takes an absent cap as no
  // limit. A cap of 0 is the opposite: it allows no change of price.
  auto values = assignmentsFrom(
      context.payload, {{"fullName", "full_name", FieldType::Text},
                        {"vehicleName", "vehicle_name", FieldType::OptionalText},
                        {"isActive", "is_active", FieldType::Flag},
                        {"canOverridePrice", "can_override_price", FieldType::Flag},
                        {"maxOverridePercent", "max_override_percent", FieldType::OptionalReal},
                        {"canAddCustomers", "can_add_customers", FieldType::Flag},
                        {"canUpdateShopGps", "can_update_shop_gps", FieldType::Flag},
                        {"canCollectDebtOnly", "can_collect_debt_only", FieldType::Flag}});
  if (!values) return values.error();
  return updateOwn(context, "user_profiles", driverId, values.value(), "DRIVER_NOT_FOUND");
}

Result<json> applyResolveQuarantine(MutationContext& context) {
  if (!context.byManager()) return forbidden("damaged returns are settled by managers");
  const auto status = context.payload.text("status").value_or("");
  // "with_driver" does not count as a resolution, so it is refused just as a missing status is.
  if (status.empty() || status == "with_driver") {
    return rejection("INVALID_MUTATION_FIELDS", "a resolution needs its status");
  }
  // The reviewer is the signed-in user, whatever the payload says, while the time may come from
  // the device and falls back to the server's clock. Notes are written on each call, so a
  // resolution without them stores an empty text.
  return updateOwn(
      context, "damaged_quarantine", context.payload.text("id").value_or(context.entityId),
      {{"status", status},
       {"notes", context.payload.text("notes", "resolution_notes").value_or("")},
       {"reviewed_at",
        context.payload.text("resolvedAt", "resolved_at").value_or(formatInstant(context.nowMs))},
       {"reviewed_by", context.principal.userId}},
      "TARGET_NOT_FOUND");
}

}  // namespace zelvora::backend::mutations
