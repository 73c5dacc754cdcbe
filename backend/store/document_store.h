#pragma once

// Writing the documents outbox mutations create: invoices with their lines and returns,
// damaged returns held apart, route visits, vouchers, expenses and customers. Runs inside
// the caller's transaction; values are always bound.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backend/mutations/invoice_math.h"
#include "backend/store/database.h"
#include "common/result.h"

namespace zelvora::backend::store {

struct InvoiceDocument {
  std::string id;
  std::string companyId;
  std::int64_t number = 0;
  std::string code;
  std::optional<std::string> businessDate;
  std::string driverId;
  std::string customerId;
  std::string driverName;
  std::string customerName;
  std::string customerArea;
  std::string currency;
  std::int64_t exchangeRate = 0;
  mutations::InvoiceTotals totals;
  std::int64_t previousBalance = 0;
  std::int64_t paid = 0;
  mutations::Balances balances;  // from previousBalance, the net and paid
  std::optional<std::int64_t> splitPaidOtherCurrency;
  std::int64_t equivalentSyp = 0;
  std::int64_t equivalentUsdCents = 0;
  std::optional<std::string> notes;
  std::optional<std::string> clientCreatedAt;
  std::vector<mutations::SaleLine> lines;
  std::vector<mutations::ReturnLine> returns;
};

Result<Ok> insertInvoice(Database& db, const InvoiceDocument& invoice);

struct QuarantineItem {
  std::string id;
  std::string companyId;
  std::string driverId;
  std::string productId;
  std::string customerId;
  std::string invoiceId;
  std::int64_t basePieces = 0;
  std::string currency;
  std::int64_t valueMinor = 0;
  std::optional<std::string> reason;
};

Result<Ok> insertQuarantine(Database& db, const QuarantineItem& item);

struct VisitRow {
  std::string companyId;
  std::string driverId;
  std::string customerId;
  std::string dateStr;
  std::string outcome;
  std::optional<std::string> invoiceId;
  std::optional<std::string> note;
  std::optional<std::string> completedAt;
};

// The one visit of a driver at a customer on a day, replaced by each newer report.
Result<Ok> putVisit(Database& db, const VisitRow& visit);

struct VoucherRow {
  std::string id;
  std::string companyId;
  std::optional<std::string> voucherNumber;
  std::optional<std::string> businessDate;
  std::string customerId;
  std::string customerName;
  std::string collectedBy;
  std::string collectedByName;
  std::string source;
  std::string currency;
  std::int64_t amount = 0;
  std::int64_t exchangeRate = 0;
  std::optional<std::string> notes;
};

Result<Ok> insertVoucher(Database& db, const VoucherRow& voucher);

struct ExpenseRow {
  std::string id;
  std::string companyId;
  std::string driverId;
  std::optional<std::string> businessDate;
  std::string category;
  std::string description;
  std::string currency;
  std::int64_t amount = 0;
};

Result<Ok> insertExpense(Database& db, const ExpenseRow& expense);

// Whether a row of that id exists in the table, in any company. `table` is one of the
// document tables named here, never outside input.
Result<std::optional<std::string>> companyOfRow(Database& db, std::string_view table,
                                                const std::string& id);

struct CustomerFields {
  std::optional<std::string> name, ownerName, area, phone, currency, assignedDriverId, notes;
  std::optional<std::optional<std::int64_t>> creditLimit;  // a set null clears the limit
  std::optional<double> lat, lng;
  std::optional<std::string> visitDays;  // JSON text of a list of weekdays
  std::optional<std::int64_t> sortOrder;
  std::optional<bool> isActive;
};

Result<Ok> insertCustomer(Database& db, const std::string& companyId, const std::string& id,
                          const CustomerFields& fields, std::int64_t openingBalance);
Result<Ok> updateCustomer(Database& db, const std::string& companyId, const std::string& id,
                          const CustomerFields& fields);

}  // namespace zelvora::backend::store
