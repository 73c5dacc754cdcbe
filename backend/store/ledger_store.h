#pragma once

// The rows that outbox mutations read and write: the applied-mutation log, the parties
// (customers, users, products), the documents, and the running figures (balances, stock,
// treasuries) that move only together with the documents behind them. Every function
// runs inside the caller's transaction.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "backend/store/database.h"
#include "common/result.h"

namespace zelvora::backend::store {

struct AppliedMutation {
  std::string companyId;
  std::string actorUserId;
  std::string entityType;
  nlohmann::json result;
};

Result<std::optional<AppliedMutation>> findAppliedMutation(Database& db,
                                                           const std::string& mutationId);
Result<Ok> recordAppliedMutation(Database& db, const std::string& mutationId,
                                 const AppliedMutation& applied, const std::string& entityId);

struct CustomerRow {
  std::string id;
  std::string name;
  std::string area;
  std::string currency;
  std::int64_t balance = 0;
  std::string assignedDriverId;
};

Result<std::optional<CustomerRow>> findCustomer(Database& db, const std::string& companyId,
                                                const std::string& customerId);

struct UserRow {
  std::string id;
  std::string role;
  std::string fullName;
  bool canOverridePrice = false;
  std::optional<double> maxOverridePercent;
  bool canAddCustomers = false;
  bool canUpdateShopGps = false;
};

Result<std::optional<UserRow>> findUser(Database& db, const std::string& companyId,
                                        const std::string& userId);

struct ProductRow {
  std::string id;
  std::string saleMode;
};

Result<std::optional<ProductRow>> findProduct(Database& db, const std::string& companyId,
                                              const std::string& productId);

// The company's next invoice number: one above its largest, never below 1001.
Result<std::int64_t> nextInvoiceNumber(Database& db, const std::string& companyId);
// The number of the seller's own invoice; nothing for an invoice of another seller.
Result<std::optional<std::int64_t>> invoiceNumberOf(Database& db, const std::string& companyId,
                                                    const std::string& invoiceId,
                                                    const std::string& sellerId);

Result<Ok> moveCustomerBalance(Database& db, const std::string& companyId,
                               const std::string& customerId, std::int64_t delta);

// Moves a product's stock (grams for weight products, base pieces otherwise) and writes
// the movement beside it, naming the invoice that caused it.
Result<Ok> moveStock(Database& db, const std::string& companyId, const std::string& productId,
                     bool byWeight, std::int64_t delta, const std::string& reason,
                     const std::string& invoiceId);

Result<Ok> addToTreasury(Database& db, const std::string& companyId, const std::string& currency,
                         std::int64_t amount);

// One notification per active manager of the company.
struct ManagerNotice {
  std::string kind;
  std::string title;
  std::string body;
  std::string entityType;
  std::string entityId;
};
Result<Ok> notifyManagers(Database& db, const std::string& companyId, const ManagerNotice& notice,
                          std::int64_t nowMs);

}  // namespace zelvora::backend::store
