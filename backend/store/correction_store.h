#pragma once

// Managers' corrections of posted invoices, and the reading of a driver's day. Runs inside
// the caller's transaction.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "backend/store/database.h"
#include "common/result.h"

namespace zelvora::backend::store {

struct PostedInvoice {
  std::string id;
  std::string customerId;
  std::string status;
  std::int64_t number = 0;
  std::int64_t net = 0;
  std::int64_t paid = 0;
  nlohmann::json history;  // a list
};

Result<std::optional<PostedInvoice>> findInvoice(Database& db, const std::string& companyId,
                                                 const std::string& id);

struct Amendment {
  std::int64_t newPaid = 0;
  std::optional<std::string> notes;
  std::string reason;
  std::string at;
  nlohmann::json history;
};

Result<Ok> amendInvoice(Database& db, const std::string& companyId, const std::string& id,
                        const Amendment& amendment);

Result<Ok> markInvoiceVoided(Database& db, const std::string& companyId, const std::string& id,
                             const std::string& reason, const std::string& at);

// Moves back every stock movement the invoice made, as "void" movements.
Result<Ok> reverseInvoiceStock(Database& db, const std::string& companyId,
                               const std::string& invoiceId);

Result<Ok> voidQuarantineOf(Database& db, const std::string& companyId,
                            const std::string& invoiceId, const std::string& at);

// The driver's day: visits, invoices, vouchers, expenses, settlements and GPS points.
Result<nlohmann::json> driverDay(Database& db, const std::string& companyId,
                                 const std::string& driverId, const std::string& date);

}  // namespace zelvora::backend::store
