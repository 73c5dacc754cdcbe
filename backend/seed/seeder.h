#pragma once

// Writes one demo company into the database, with its accounts' password hashes.

#include <optional>
#include <string>
#include <vector>

#include "backend/seed/demo_company.h"
#include "backend/store/database.h"
#include "common/result.h"

namespace zelvora::backend::seed {

// Adds the next demo company (its user names numbered past every existing one) in one
// transaction; every account gets `password`, or a random one of its own.
Result<std::vector<DemoAccount>> seedDemoCompany(store::Database& db,
                                                 const std::optional<std::string>& password,
                                                 std::int64_t nowMs);

// Adds a company on its first day: its manager alone, no drivers, catalogue, shops or
// documents, allowed to create driver accounts. The manager's user name is "owner" + n.
Result<std::vector<DemoAccount>> seedEmptyCompany(store::Database& db,
                                                  const std::optional<std::string>& password,
                                                  std::int64_t nowMs);

}  // namespace zelvora::backend::seed
