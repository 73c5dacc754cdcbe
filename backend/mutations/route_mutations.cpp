// Shops asked for by drivers and decided by managers, and the weekly plan of stops.

#include <cmath>

#include "backend/mutations/field_specs.h"
#include "backend/mutations/mutation_context.h"
#include "backend/store/document_store.h"

namespace zelvora::backend::mutations {

namespace {

using nlohmann::json;

constexpr std::size_t kMaxStops = 500;

bool validPosition(double lat, double lng) {
  return std::isfinite(lat) && std::isfinite(lng) && std::fabs(lat) <= 90 && std::fabs(lng) <= 180;
}

// The field is rounded before the range test, so 6.4 is taken as 6 while 6.5 becomes 7 and is
// refused.
Result<std::int64_t> weekdayOf(const Payload& p) {
  const auto weekday = p.integer("weekday");
  if (!weekday || *weekday < 0 || *weekday > 6) {
    return rejection("INVALID_MUTATION_FIELDS", "a weekday from 0 to 6");
  }
  return *weekday;
}

// Keeps a failed lookup apart from an unknown driver: the first passes on the store's error, the
// second becomes a DRIVER_NOT_FOUND refusal.
Result<Ok> checkDriver(MutationContext& context, const std::string& driverId) {
  auto driver = store::findUser(context.db, context.companyId(), driverId);
  if (!driver) return driver.error();
  if (!driver.value()) return rejection("DRIVER_NOT_FOUND", "no driver " + driverId);
  return Ok{};
}

}  // namespace

// The id is checked before the payload is read, so a resent request is answered without
// validating, writing or notifying again. After that the fields are validated, the row is inserted
// and the managers are told, in that order.
Result<json> applyShopRequest(MutationContext& context) {
  const auto& p = context.payload;
  auto existing = store::companyOfRow(context.db, "shop_requests", context.entityId);
  if (!existing) return existing.error();
  if (existing.value()) {
    // An id held by another company is refused rather than reported as a duplicate, since the
    // caller's request was not stored.
    if (*existing.value() != context.companyId()) return forbidden("the request id is taken");
    return json{{"duplicate_request", true}};
  }
  auto name = p.requireText("name");
  if (!name) return name.error();
  // A missing coordinate becomes 0, which lies inside the bounds, so a shop without a position is
  // accepted; a latitude of 95 is refused.
  const double lat = p.number("lat").value_or(0);
  const double lng = p.number("lng").value_or(0);
  if (!validPosition(lat, lng)) {
    return rejection("INVALID_COORDINATES", "the position is outside the map");
  }
  auto values = assignmentsFrom(p, {{"area", "area", FieldType::Text},
                                    {"phone", "phone", FieldType::Text},
                                    {"ownerName", "owner_name", FieldType::OptionalText},
                                    {"currency", "currency", FieldType::Currency},
                                    {"note", "note", FieldType::OptionalText}});
  if (!values) return values.error();
  // The driver's id and name come from the caller, not from the payload, so a request cannot be
  // filed in another driver's name.
  values.value().emplace_back("requested_by_driver", context.principal.userId);
  values.value().emplace_back("driver_name", context.actor.fullName);
  values.value().emplace_back("name", name.value());
  values.value().emplace_back("lat", lat);
  values.value().emplace_back("lng", lng);
  auto inserted = store::insertRow(context.db, "shop_requests", context.companyId(),
                                   context.entityId, values.value());
  if (!inserted) return inserted.error();
  auto noticed = store::notifyManagers(
      context.db, context.companyId(),
      {"shop_request", "طلب إضافة محل جديد", context.actor.fullName + " — " + name.value(),
       "shop_request", context.entityId},
      context.nowMs);
  if (!noticed) return noticed.error();
  return json::object();
}

// A rejection only changes the status. An approval also creates the customer, and may place it in
// a driver's week, before the request row is updated; each of these steps ends the mutation on its
// first error.
Result<json> applyReviewShopRequest(MutationContext& context) {
  if (!context.byManager()) return forbidden("shop requests are decided by managers");
  const auto& p = context.payload;
  auto status = store::shopRequestStatus(context.db, context.companyId(), context.entityId);
  if (!status) return status.error();
  if (!status.value()) return rejection("TARGET_NOT_FOUND", "no shop request " + context.entityId);
  const auto decision = p.text("decision").value_or("");
  if (decision != "approved" && decision != "rejected") {
    return rejection("INVALID_MUTATION_FIELDS", "decision is approved or rejected");
  }
  // A request that is no longer pending is answered without writing, so a repeated approval does
  // not create a second customer. The decision itself is checked earlier, so an invalid one is
  // refused even here.
  if (*status.value() != "pending") return json{{"already_decided", true}};
  store::Assignments request = {{"status", decision}};
  if (decision == "approved") {
    auto customerId = p.requireText("approvedCustomerId", "approved_customer_id");
    if (!customerId) return customerId.error();
    const auto driverId = p.text("assignDriverId", "assign_driver_id").value_or("");
    if (!driverId.empty()) {
      if (auto known = checkDriver(context, driverId); !known) return known.error();
    }
    // The customer is built from the manager's payload, not from the stored request, so a field
    // left out here is not filled in from what the driver sent.
    store::CustomerFields fields;
    fields.name = p.text("name");
    fields.ownerName = p.text("ownerName", "owner_name");
    fields.area = p.text("area");
    fields.phone = p.text("phone");
    fields.currency = p.text("currency");
    fields.lat = p.number("lat");
    fields.lng = p.number("lng");
    fields.notes = p.text("note");
    // Without a driver this is the empty string, which reachableCustomer reads as unassigned.
    fields.assignedDriverId = driverId;
    fields.sortOrder = 99;
    // A missing currency passes and stays unset; only one that is given must be known.
    if (fields.currency && *fields.currency != "SYP" && *fields.currency != "USD") {
      return rejection("VALIDATION_ERROR", "unknown currency");
    }
    // The lookup is given no company, so an id in use by any company, the caller's own included,
    // is refused.
    auto taken = store::companyOfRow(context.db, "customers", customerId.value());
    if (!taken) return taken.error();
    if (taken.value()) return forbidden("the customer id is taken");
    if (auto created =
            store::insertCustomer(context.db, context.companyId(), customerId.value(), fields, 0);
        !created) {
      return created.error();
    }
    // A weekday without a driver is ignored, as the plan is kept per driver. A bad weekday is
    // refused after the customer has been inserted, so undoing that insert is left to the
    // mutation's transaction.
    if (!driverId.empty() && p.has("weekday")) {
      auto weekday = weekdayOf(p);
      if (!weekday) return weekday.error();
      if (auto stop = store::appendPlanStop(context.db, context.companyId(), driverId,
                                            customerId.value(), weekday.value());
          !stop) {
        return stop.error();
      }
    }
    request.emplace_back("approved_customer_id", customerId.value());
  }
  auto updated =
      store::updateRow(context.db, "shop_requests", context.companyId(), context.entityId, request);
  if (!updated) return updated.error();
  return json::object();
}

// Every stop is checked before the single replacing write, so one bad stop refuses the whole day
// and the stored plan is not touched.
Result<json> applyWeeklyRouteDay(MutationContext& context) {
  if (!context.byManager()) return forbidden("the weekly plan is kept by managers");
  const auto& p = context.payload;
  // The entity id stands in only when the field is absent or not text; an empty string is kept and
  // goes to the driver check as it is.
  const auto driverId = p.text("driverId", "driver_id").value_or(context.entityId);
  if (auto known = checkDriver(context, driverId); !known) return known.error();
  auto weekday = weekdayOf(p);
  if (!weekday) return weekday.error();
  const auto* list = p.list("stops");
  // An empty list is not a missing one: it passes and replaces the day with no stops.
  if (list == nullptr) return rejection("INVALID_MUTATION_FIELDS", "missing stops");
  // The limit is inclusive, 500 passing and 501 not, and is tested before the loop because each
  // stop costs a database lookup.
  if (list->size() > kMaxStops) return rejection("VALIDATION_ERROR", "too many stops");
  std::vector<store::PlanStop> stops;
  for (const auto& item : *list) {
    // The reader only refers to the item, which stays alive in the payload's list. An item that is
    // not an object yields no fields and is refused for its missing id.
    const Payload stop(item);
    auto id = stop.requireText("id");
    if (!id) return id.error();
    auto customerId = stop.requireText("customerId", "customer_id");
    if (!customerId) return customerId.error();
    auto customer = store::findCustomer(context.db, context.companyId(), customerId.value());
    if (!customer) return customer.error();
    if (!customer.value())
      return rejection("CUSTOMER_NOT_FOUND", "no customer " + customerId.value());
    // A missing or negative position becomes 0, so -3 is stored as 0.
    stops.push_back({id.value(), customerId.value(),
                     std::max<std::int64_t>(0, stop.integer("position").value_or(0))});
  }
  auto replaced =
      store::replaceRouteDay(context.db, context.companyId(), driverId, weekday.value(), stops);
  if (!replaced) return replaced.error();
  return json::object();
}

}  // namespace zelvora::backend::mutations
