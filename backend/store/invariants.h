#pragma once

// The figures the server keeps running must always equal the documents behind them:
//   - a customer's balance is its opening balance plus the net minus the paid amount of its
//     posted invoices, minus its posted vouchers;
//   - a product's stock is its last count plus the movements after it, and the movements
//     of every invoice are exactly its sold and sellable returned amounts (none once voided);
//   - a company's treasury in each currency is its approved settlements' handed cash plus
//     its posted head-office vouchers.
// Each finding names the row and both figures.

#include <string>
#include <vector>

#include "backend/store/database.h"
#include "common/result.h"

namespace zelvora::backend::store {

Result<std::vector<std::string>> findInvariantViolations(Database& db);

}  // namespace zelvora::backend::store
