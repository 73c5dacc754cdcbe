/*
 * Checks the row filters by running them as real queries on an in-memory database, and the write
 * grants by calling checkWrite alone. Two companies are filled by the same helper, so a row of
 * company b in a result would reveal a leak between them. Read tests compare complete lists of
 * ids, which catches surplus rows as well as missing ones. Write tests go through a table of
 * users, columns and expected verdicts.
 */
#include "backend/auth/row_rules.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "backend/core/fault.h"
#include "backend/store/table_reader.h"
#include "backend/testing/test_database.h"

namespace zelvora::backend::auth {
namespace {

class RowRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    a_ = testing::addCompany(db_, "a");
    testing::addCompany(db_, "b");
  }

  // The rules look only at the fields of the Principal, so no session is stored for it, and role
  // and active flag can be combined freely with an id. The company is fixed to a.
  Principal as(const std::string& userId, const std::string& role, bool active = true) {
    return {userId, "a", role, "s", active};
  }

  // The ids of the table's rows the principal sees, sorted.
  std::vector<std::string> visible(const Principal& principal, const char* tableName) {
    const auto* table = store::findTable(tableName);
    store::ReadQuery query;
    query.table = table;
    query.columns = {table->column("id")};
    // Nothing but readScope limits the query, so the result is exactly what the filter lets
    // through.
    query.where = readScope(principal, *table);
    auto rows = store::readRows(db_, query);
    EXPECT_TRUE(rows.ok()) << (rows.ok() ? "" : rows.error().message);
    std::vector<std::string> ids;
    for (const auto& row : rows.value()) ids.push_back(row["id"]);
    // The query sets no order, so the ids are sorted to match the expected lists.
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  store::Database db_ = testing::memoryDatabase();
  testing::TestCompany a_;
};

using Ids = std::vector<std::string>;

// Inactive products and both drivers' invoices are included, unlike in the driver's view below.
TEST_F(RowRulesTest, ManagersSeeTheirWholeCompanyOnly) {
  const auto manager = as(a_.managerId, "manager");
  EXPECT_EQ(visible(manager, "companies"), Ids({"a"}));
  EXPECT_EQ(visible(manager, "customers"), Ids({"a-free", "a-shop1", "a-shop2"}));
  EXPECT_EQ(visible(manager, "products"), Ids({"a-active", "a-inactive"}));
  EXPECT_EQ(visible(manager, "user_profiles"), Ids({"a-driver", "a-driver2", "a-manager"}));
  EXPECT_EQ(visible(manager, "invoices"), Ids({"a-driver-invoice", "a-driver2-invoice"}));
  // Notifications addressed to someone else stay theirs.
  EXPECT_EQ(visible(manager, "notifications"), Ids({"a-note-all"}));
}

// a-shop2 is left out because it is neither assigned to this driver nor free, a-inactive because
// drivers get active products only, and a-driver2 because a driver sees no other driver's profile.
TEST_F(RowRulesTest, DriversSeeTheirShare) {
  const auto driver = as(a_.driverId, "driver");
  EXPECT_EQ(visible(driver, "companies"), Ids({"a"}));
  EXPECT_EQ(visible(driver, "customers"), Ids({"a-free", "a-shop1"}));
  EXPECT_EQ(visible(driver, "products"), Ids({"a-active"}));
  EXPECT_EQ(visible(driver, "product_groups"), Ids({"a-group"}));
  EXPECT_EQ(visible(driver, "user_profiles"), Ids({"a-driver", "a-manager"}));
  EXPECT_EQ(visible(driver, "invoices"), Ids({"a-driver-invoice"}));
  EXPECT_EQ(visible(driver, "notifications"), Ids({"a-note-all", "a-note-driver"}));
  // The second driver gets the general note but not a-note-driver, so the filter must compare the
  // reader's id and not merely the role.
  EXPECT_EQ(visible(as(a_.otherDriverId, "driver"), "notifications"), Ids({"a-note-all"}));
}

TEST_F(RowRulesTest, OtherRolesAndCompanylessUsersSeeNothing) {
  // Covers both ways into the empty scope: a role that is neither manager nor driver, and a
  // manager without a company.
  for (const auto& principal : {as("admin", "super_admin"), as("admin", "sub_admin"),
                                Principal{a_.managerId, "", "manager", "s", true}}) {
    // Goes over the list of tables itself, so a top-level table added later is covered without a
    // change here.
    for (const auto& table : store::allTables()) {
      if (!table.topLevel) continue;
      EXPECT_TRUE(visible(principal, std::string(table.name).c_str()).empty())
          << principal.role << " " << table.name;
    }
  }
}

struct WriteCase {
  const char* role;
  bool active;
  const char* table;
  WriteKind kind;
  std::vector<const char*> columns;
  bool allowed;
};

// The refusals come from different steps of checkWrite: an inactive user is stopped before the
// grants are searched, invoices has no grant, products is closed to drivers, companies has no
// insert list, and balance_minor is missing from the update list. A customer's currency is
// accepted on insert but refused on update.
TEST_F(RowRulesTest, WritesFollowTheGrants) {
  const std::vector<WriteCase> cases = {
      {"manager",
       true,
       "products",
       WriteKind::Insert,
       {"id", "company_id", "name", "carton_price_minor"},
       true},
      {"manager", true, "products", WriteKind::Update, {"name", "is_active", "deleted_at"}, true},
      {"manager", true, "products", WriteKind::Update, {"warehouse_base_pieces"}, false},
      {"manager", true, "products", WriteKind::Update, {"company_id"}, false},
      {"manager", true, "customers", WriteKind::Update, {"name", "lat", "lng", "visit_days"}, true},
      {"manager", true, "customers", WriteKind::Update, {"balance_minor"}, false},
      {"manager", true, "customers", WriteKind::Update, {"currency"}, false},
      {"manager", true, "customers", WriteKind::Insert, {"id", "name", "currency"}, true},
      {"manager", true, "companies", WriteKind::Update, {"name", "active_exchange_rate"}, true},
      {"manager", true, "companies", WriteKind::Update, {"syp_treasury"}, false},
      {"manager", true, "companies", WriteKind::Insert, {"name"}, false},
      {"manager", true, "invoices", WriteKind::Update, {"notes"}, false},
      {"manager", true, "user_profiles", WriteKind::Update, {"is_active"}, false},
      {"manager", true, "notifications", WriteKind::Update, {"is_read"}, true},
      {"manager", true, "notifications", WriteKind::Update, {"title"}, false},
      {"manager", false, "products", WriteKind::Update, {"name"}, false},
      {"driver", true, "notifications", WriteKind::Update, {"is_read"}, true},
      {"driver", true, "notifications", WriteKind::Insert, {"is_read"}, false},
      {"driver", true, "products", WriteKind::Update, {"name"}, false},
      {"driver", true, "customers", WriteKind::Insert, {"name"}, false},
      {"driver", false, "notifications", WriteKind::Update, {"is_read"}, false},
      {"super_admin", true, "notifications", WriteKind::Update, {"is_read"}, false},
  };
  for (const auto& c : cases) {
    const auto* table = store::findTable(c.table);
    std::vector<const store::ColumnDef*> columns;
    for (const auto* name : c.columns) columns.push_back(table->column(name));
    // The user id can be anything, as checkWrite doesn't read it; which rows may change is left to
    // writeScope.
    auto checked = checkWrite(as("u", c.role, c.active), *table, c.kind, columns);
    // EXPECT lets the remaining cases run after a wrong verdict, so one run shows every grant that
    // is off.
    EXPECT_EQ(checked.ok(), c.allowed)
        << c.role << (c.active ? "" : " (inactive) ") << " " << c.table;
    if (!checked.ok()) {
      EXPECT_EQ(faultOf(checked.error()), Fault::Forbidden);
    }
  }
}

}  // namespace
}  // namespace zelvora::backend::auth
