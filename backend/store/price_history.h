#pragma once

// What the catalogue asked, and at what rate, over a stretch of time: every version of a
// product's prices, and every exchange rate of a company, that stood at some instant of the
// stretch. The history is kept by triggers on every change (schema version 3).

#include <cstdint>
#include <string>
#include <vector>

#include "backend/mutations/invoice_math.h"
#include "backend/store/database.h"
#include "common/result.h"

namespace zelvora::backend::store {

// Instants in the stored form; `from` at most `to`. The version that stood at `from` counts,
// and so does every later one up to `to`; when the whole history lies after `to` (the clock
// was set back), its latest version counts. At most a thousand versions are answered.
Result<std::vector<mutations::CataloguePrice>> pricesWithin(Database& db,
                                                            const std::string& companyId,
                                                            const std::string& productId,
                                                            const std::string& from,
                                                            const std::string& to);
Result<std::vector<std::int64_t>> ratesWithin(Database& db, const std::string& companyId,
                                              const std::string& from, const std::string& to);

}  // namespace zelvora::backend::store
