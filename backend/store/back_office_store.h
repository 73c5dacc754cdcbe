#pragma once

// The back-office rows outbox mutations write: shop requests, the weekly plan, the
// catalogue, the company's settings, drivers' permissions and damaged returns. Runs inside
// the caller's transaction. Table and column names come from this code only.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backend/store/database.h"
#include "common/result.h"

namespace zelvora::backend::store {

using Assignments = std::vector<std::pair<std::string, SqlValue>>;

// Inserts the row with the assignments (id and company id added).
Result<Ok> insertRow(Database& db, std::string_view table, const std::string& companyId,
                     const std::string& id, const Assignments& values);
// Updates the company's row of that id; answers whether a row was changed.
Result<bool> updateRow(Database& db, std::string_view table, const std::string& companyId,
                       const std::string& id, const Assignments& values);

Result<std::optional<std::string>> shopRequestStatus(Database& db, const std::string& companyId,
                                                     const std::string& id);

// Appends the customer at the end of the driver's weekday, unless it is on it already.
Result<Ok> appendPlanStop(Database& db, const std::string& companyId, const std::string& driverId,
                          const std::string& customerId, std::int64_t weekday);

struct PlanStop {
  std::string id;
  std::string customerId;
  std::int64_t position = 0;
};

// The driver's weekday becomes exactly these stops.
Result<Ok> replaceRouteDay(Database& db, const std::string& companyId, const std::string& driverId,
                           std::int64_t weekday, const std::vector<PlanStop>& stops);

// Sets a product's stock to counted values and writes the count into the stock ledger.
Result<Ok> countStock(Database& db, const std::string& companyId, const std::string& productId,
                      std::optional<std::int64_t> basePieces,
                      std::optional<std::int64_t> weightMilli);

}  // namespace zelvora::backend::store
