/*
 * Hands committed changes to a single process-wide listener and translates applied outbox entries
 * into such changes. setChangeListener and publishChange share the listener under one mutex, while
 * changeOfMutation only builds a Change from fixed lookups and leaves publishing to its caller.
 */
#include "backend/realtime/change_feed.h"

#include <map>
#include <mutex>
#include <set>

namespace zelvora::backend::realtime {

namespace {

// A function-local static is built on first use, and thread-safely, so it is ready even for calls
// made during static initialization.
std::mutex& listenerMutex() {
  static std::mutex mutex;
  return mutex;
}

// Returns a reference to the shared listener, empty until one is set; callers must hold
// listenerMutex while they use it.
ChangeListener& currentListener() {
  static ChangeListener listener;
  return listener;
}

}  // namespace

void setChangeListener(ChangeListener listener) {
  const std::scoped_lock lock(listenerMutex());
  currentListener() = std::move(listener);
}

void publishChange(const Change& change) {
  // Copied under the lock but called after its release, so a listener may itself publish or
  // replace the listener without deadlock. One replaced in the meantime can still receive this
  // change.
  ChangeListener listener;
  {
    const std::scoped_lock lock(listenerMutex());
    listener = currentListener();
  }
  if (listener) listener(change);
}

namespace {

// Several kinds may share a table; an unknown kind gives an empty string, which changeOfMutation
// turns into no change.
std::string tableOfEntityType(const std::string& entityType) {
  static const std::map<std::string, std::string> kTables{
      {"invoice", "invoices"},
      {"driver_voucher", "payment_vouchers"},
      {"voucher", "payment_vouchers"},
      {"expense", "driver_expenses"},
      {"shop_request", "shop_requests"},
      {"review_shop_request", "shop_requests"},
      {"visit", "route_visits"},
      {"update_customer_gps", "customers"},
      {"customer", "customers"},
      {"weekly_route_day", "route_plan_stops"},
      {"product_group", "product_groups"},
      {"product", "products"},
      {"adjust_product_stock", "products"},
      {"company_exchange_rate", "companies"},
      {"company_header", "companies"},
      {"driver_permissions", "user_profiles"},
      {"submit_settlement", "driver_settlements"},
      {"settlement", "driver_settlements"},
      {"approve_settlement", "driver_settlements"},
      {"dispute_settlement", "driver_settlements"},
  };
  const auto found = kTables.find(entityType);
  return found == kTables.end() ? std::string() : found->second;
}

bool addsDocument(const std::string& entityType) {
  static const std::set<std::string> kDocuments{"invoice",    "driver_voucher",   "voucher",
                                                "expense",    "shop_request",     "visit",
                                                "settlement", "submit_settlement"};
  return kDocuments.count(entityType) > 0;
}

}  // namespace

std::optional<Change> changeOfMutation(const std::string& companyId, const std::string& entityType,
                                       const std::string& entityId, std::int64_t commitMs) {
  auto table = tableOfEntityType(entityType);
  if (table.empty()) return std::nullopt;
  // A company's row is identified by the company id itself, so entityId is ignored there and no
  // separate company_id is added.
  nlohmann::json record{{"id", table == "companies" ? companyId : entityId}};
  if (table != "companies") record["company_id"] = companyId;
  return Change{companyId, std::move(table), addsDocument(entityType) ? "INSERT" : "UPDATE",
                std::move(record), commitMs};
}

}  // namespace zelvora::backend::realtime
