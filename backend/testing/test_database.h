#pragma once

// Test fixtures: a migrated in-memory database with small companies in it.

#include <string>
#include <string_view>

#include "backend/store/database.h"

namespace zelvora::backend::testing {

// A migrated private in-memory database; fails the test when it cannot be made.
store::Database memoryDatabase();

// Runs SQL that the fixture itself wrote; fails the test on error.
void execute(store::Database& db, const std::string& sql);

struct TestCompany {
  std::string id;
  std::string managerId;
  std::string driverId;
  std::string otherDriverId;
};

// A company "<label>" with a manager, two drivers, and per driver one assigned customer,
// one invoice with two lines (stored out of line order), plus one unassigned customer, an active
// and an inactive product, and a notification for everyone and one for the first driver. Ids are
// "<label>-..." so that tests can name rows.
TestCompany addCompany(store::Database& db, std::string_view label);

}  // namespace zelvora::backend::testing
