// Customers and the route: creating and editing customers, moving a shop's position, and
// the day's visit outcome of a stop.

#include <cmath>

#include "backend/core/instant.h"
#include "backend/mutations/mutation_context.h"
#include "backend/store/document_store.h"

namespace zelvora::backend::mutations {

namespace {

using nlohmann::json;

// The limits themselves are valid positions. The point 0, 0 is taken as "not known" and refused,
// although either coordinate may be 0 alone. The finite test turns away NaN and infinities.
bool validPosition(double lat, double lng) {
  return std::isfinite(lat) && std::isfinite(lng) && std::fabs(lat) <= 90 &&
         std::fabs(lng) <= 180 && !(lat == 0 && lng == 0);
}

// Reads the fields for both creating and editing, before applyCustomer knows which of the two it
// is. A field the payload lacks stays unset, so required fields have to be checked by the caller.
Result<store::CustomerFields> customerFields(const Payload& p) {
  store::CustomerFields f;
  f.name = p.text("name");
  f.ownerName = p.text("ownerName", "owner_name");
  f.area = p.text("area");
  f.phone = p.text("phone");
  f.currency = p.text("currency");
  if (f.currency && *f.currency != "SYP" && *f.currency != "USD") {
    return rejection("VALIDATION_ERROR", "unknown currency " + *f.currency);
  }
  f.assignedDriverId = p.text("assignedDriverId", "assigned_driver_id");
  f.notes = p.text("notes");
  // A limit sent as null clears it; a missing one leaves it as it is.
  if (p.isNull("creditLimitMinor", "credit_limit_minor")) {
    // The assigned value is an empty inner optional, which marks the limit as given but cleared.
    // Assigning std::nullopt instead would leave the field unset and so keep the old limit.
    f.creditLimit = std::optional<std::int64_t>();
  } else if (p.has("creditLimitMinor", "credit_limit_minor")) {
    const auto limit = p.integer("creditLimitMinor", "credit_limit_minor");
    if (!limit || *limit < 0) return rejection("VALIDATION_ERROR", "a credit limit below 0");
    f.creditLimit = limit;
  }
  f.lat = p.number("lat");
  f.lng = p.number("lng");
  // A payload with neither coordinate skips the check, since most fields can be edited without
  // moving the shop.
  if ((f.lat || f.lng) && !validPosition(f.lat.value_or(0), f.lng.value_or(0))) {
    return rejection("INVALID_COORDINATES", "the position is outside the map or unknown");
  }
  // The list is kept as its JSON text, so [1,3] becomes the string "[1,3]".
  if (const auto* days = p.list("visitDays", "visit_days")) f.visitDays = days->dump();
  f.sortOrder = p.integer("sortOrder", "sort_order");
  f.isActive = p.flag("isActive", "is_active");
  return f;
}

}  // namespace

// One mutation both creates and edits: whether the id already has a row decides the path. Drivers
// with the right to add customers can take only the first path, and the result's "created" tells
// the device which one ran.
Result<json> applyCustomer(MutationContext& context) {
  const auto& p = context.payload;
  const std::string& id = context.entityId;
  auto fields = customerFields(p);
  if (!fields) return fields.error();
  // The lookup is by id alone, across companies, so that an id held by another company is refused
  // here and not mistaken for a new customer.
  auto existing = store::companyOfRow(context.db, "customers", id);
  if (!existing) return existing.error();
  if (existing.value() && *existing.value() != context.companyId()) {
    return forbidden("the customer id is taken");
  }
  if (!existing.value()) {
    if (!context.byManager() && !context.actor.canAddCustomers) {
      return forbidden("this driver may not add customers");
    }
    auto& f = fields.value();
    if (!f.name || f.name->empty()) return rejection("INVALID_MUTATION_FIELDS", "missing name");
    if (!context.byManager()) {
      // A driver's new shop is the driver's own.
      f.assignedDriverId = context.principal.userId;
    }
    // The opening balance is read only on creation. On an edit it is ignored, so editing a
    // customer cannot reset the balance of the account.
    const auto opening = p.integer("openingBalanceMinor", "opening_balance_minor").value_or(0);
    auto created = store::insertCustomer(context.db, context.companyId(), id, f, opening);
    if (!created) return created.error();
    return json{{"created", true}};
  }
  if (!context.byManager()) return forbidden("customers are edited by managers");
  auto customer = store::findCustomer(context.db, context.companyId(), id);
  if (!customer) return customer.error();
  if (!customer.value()) return rejection("CUSTOMER_NOT_FOUND", "no customer " + id);
  // The balance is a bare number of minor units in the account's currency. With a new currency,
  // 5000 pounds would be read as 5000 cents, which is 50 dollars. Sending the current currency
  // again is allowed, and so is a change while the balance is 0.
  if (fields.value().currency && *fields.value().currency != customer.value()->currency &&
      customer.value()->balance != 0) {
    return rejection("CURRENCY_LOCKED_WITH_BALANCE",
                     "the currency of an account with a balance cannot change");
  }
  // An empty id names nobody, so it goes to the update without a lookup. Any other id must be
  // found in the same company.
  if (fields.value().assignedDriverId && !fields.value().assignedDriverId->empty()) {
    auto driver =
        store::findUser(context.db, context.companyId(), *fields.value().assignedDriverId);
    if (!driver) return driver.error();
    if (!driver.value())
      return rejection("DRIVER_NOT_FOUND", "no driver " + *fields.value().assignedDriverId);
  }
  auto updated = store::updateCustomer(context.db, context.companyId(), id, fields.value());
  if (!updated) return updated.error();
  return json{{"created", false}};
}

Result<json> applyCustomerGps(MutationContext& context) {
  const auto& p = context.payload;
  if (!context.byManager() && !context.actor.canUpdateShopGps) {
    return forbidden("this driver may not move shops");
  }
  const auto lat = p.number("lat");
  const auto lng = p.number("lng");
  if (!lat || !lng || !validPosition(*lat, *lng)) {
    return rejection("INVALID_COORDINATES", "the position is outside the map or unknown");
  }
  // The right to move shops is not enough by itself: the customer must also be one
  // reachableCustomer grants to this user.
  auto customer = reachableCustomer(context, context.entityId);
  if (!customer) return customer.error();
  // Only the position and a non-empty area are filled in, so a driver with this right cannot
  // change any other customer field through it.
  store::CustomerFields fields;
  fields.lat = lat;
  fields.lng = lng;
  if (const auto area = p.text("area"); area && !area->empty()) fields.area = area;
  auto updated =
      store::updateCustomer(context.db, context.companyId(), customer.value().id, fields);
  if (!updated) return updated.error();
  return json::object();
}

// Records one stop under its driver, customer and date. A driver reports only own visits; a
// manager may name another user, who must then be found in the company.
Result<json> applyVisit(MutationContext& context) {
  const auto& p = context.payload;
  auto customerId = p.requireText("customerId", "customer_id");
  if (!customerId) return customerId.error();
  // Without a driver in the payload the visit belongs to whoever sends it.
  const auto driverId = p.text("driverId", "driver_id").value_or(context.principal.userId);
  if (driverId != context.principal.userId) {
    // Reopening a driver's stop is a manager's act.
    if (!context.byManager()) return forbidden("a visit is reported by its own driver");
    auto driver = store::findUser(context.db, context.companyId(), driverId);
    if (!driver) return driver.error();
    if (!driver.value()) return rejection("DRIVER_NOT_FOUND", "no driver " + driverId);
  }
  auto customer = reachableCustomer(context, customerId.value());
  if (!customer) return customer.error();
  const auto dateStr = p.text("dateStr", "date_str").value_or(p.text("visitDate").value_or(""));
  // A missing date has become an empty text by now and fails here too. The expected length of 10
  // fits a date such as 2025-03-09.
  if (dateStr.size() != 10) return rejection("INVALID_MUTATION_FIELDS", "missing dateStr");
  auto outcome = p.requireText("outcome");
  if (!outcome) return outcome.error();
  // A "pending" stop carries no completion time, even if the payload states one. Other outcomes
  // take the device's time or else the server's. The empty value after the outcome is the place
  // where applyInvoice passes its invoice id.
  auto put = store::putVisit(
      context.db,
      {context.companyId(), driverId, customer.value().id, dateStr, outcome.value(), std::nullopt,
       p.text("note"),
       outcome.value() == "pending"
           ? std::nullopt
           : std::optional<std::string>(
                 p.text("completedAt", "completed_at").value_or(formatInstant(context.nowMs)))});
  if (!put) return put.error();
  return json::object();
}

}  // namespace zelvora::backend::mutations
