/*
 * Checks the wording of account rights on hand-made structs, then the reading of rights on a
 * freshly seeded database. The second test runs the whole chain of migration, seeding and query,
 * so it also fails when the seeded flags and the columns read no longer fit together.
 */
#include "backend/store/account_rights.h"

#include <gtest/gtest.h>

#include "backend/seed/seeder.h"
#include "backend/store/schema.h"

namespace zelvora::backend::store {
namespace {

TEST(AccountRights, ADriverReadsAsTheClientReadsTheFlags) {
  // After the role, the values follow the struct's field order: override, cap, add shops, move
  // shops, collect. The caps cover none, a whole number, a fraction and 0, where 0 must read like
  // no right to override.
  const struct {
    AccountRights rights;
    const char* text = nullptr;
  } cases[] = {
      {{"d1", "driver", true, 10.0, true, true, false},
       "may not collect payments; may override prices by up to 10%; may propose new shops;"
       " may move shops on the map"},
      {{"d2", "driver", false, std::nullopt, false, true, false},
       "may not collect payments; may not override prices; may not propose new shops;"
       " may move shops on the map"},
      {{"d3", "driver", true, std::nullopt, true, false, true},
       "may collect payments; may override prices; may propose new shops; may not move shops"},
      {{"d4", "driver", true, 12.5, true, true, true},
       "may collect payments; may override prices by up to 12.5%; may propose new shops;"
       " may move shops on the map"},
      {{"d5", "driver", true, 0.0, true, true, true},
       "may collect payments; may not override prices; may propose new shops;"
       " may move shops on the map"},
  };
  for (const auto& c : cases) EXPECT_EQ(describeRights(c.rights), c.text) << c.rights.username;
  // The flags keep their defaults, which shows that the manager's text depends on the role alone.
  AccountRights manager;
  manager.role = "manager";
  EXPECT_EQ(describeRights(manager),
            "manages the company: catalogue, shops, routes, drivers, invoices and settlements");
}

TEST(AccountRights, TheDemoHasOneDriverWhoMayCollect) {
  auto db = Database::open(":memory:");
  ASSERT_TRUE(db.ok());
  // The in-memory database starts empty, so the tables must exist before seeding.
  ASSERT_TRUE(migrate(db.value()).ok());
  auto seeded = seed::seedDemoCompany(db.value(), std::string("pw"), 1'767'261'600'000);
  ASSERT_TRUE(seeded.ok()) << seeded.error().message;
  auto accounts = activeAccountRights(db.value());
  ASSERT_TRUE(accounts.ok()) << accounts.error().message;
  // Nothing else is in this database, so equal counts mean that every seeded account is listed as
  // active.
  ASSERT_EQ(accounts.value().size(), seeded.value().size());
  int collectors = 0;
  for (const auto& account : accounts.value()) {
    if (account.role == "driver" && account.canCollect) ++collectors;
  }
  EXPECT_EQ(collectors, 1);
}

}  // namespace
}  // namespace zelvora::backend::store
