/*
 * Declares the settlement row and the calls that take it from insertion to approval, dispute or
 * replacement. Each call reports failure through its Result.
 */
#pragma once

// Drivers' end-of-day settlements. Runs inside the caller's transaction.

#include <cstdint>
#include <optional>
#include <string>

#include "backend/store/database.h"
#include "common/result.h"

namespace zelvora::backend::store {

// Serves both reading and inserting. The variances are left out because insertSettlement derives
// them from the amounts.
struct SettlementRow {
  std::string id;
  std::string companyId;
  std::string driverId;
  std::string driverName;
  std::string dateStr;
  std::int64_t expectedSyp = 0;
  std::int64_t handedSyp = 0;
  std::int64_t expectedUsdCents = 0;
  std::int64_t handedUsdCents = 0;
  // Filled by findSettlement; insertSettlement does not read it.
  std::string status;
  // Empty stands for NULL in the database, which is distinct from an empty text.
  std::optional<std::string> notes;
};

// Succeeds with an empty optional when the company has no settlement of that id.
Result<std::optional<SettlementRow>> findSettlement(Database& db, const std::string& companyId,
                                                    const std::string& id);

// Marks the driver's disputed settlements of that day superseded.
Result<Ok> supersedeDisputedSettlements(Database& db, const std::string& companyId,
                                        const std::string& driverId, const std::string& dateStr);

Result<Ok> insertSettlement(Database& db, const SettlementRow& settlement);

Result<Ok> approveSettlement(Database& db, const std::string& companyId, const std::string& id,
                             const std::string& approvedBy, const std::string& at);
Result<Ok> disputeSettlement(Database& db, const std::string& companyId, const std::string& id,
                             const std::string& reason);

}  // namespace zelvora::backend::store
