#include "backend/store/schema.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "backend/store/catalog.h"
#include "backend/testing/test_database.h"

namespace zelvora::backend::store {
namespace {

std::string textAt(Database& db, const std::string& sql) {
  auto value = db.column(sql);
  EXPECT_TRUE(value.ok()) << (value.ok() ? "" : value.error().message);
  return value.ok() && !value.value().empty() ? std::get<std::string>(value.value()[0]) : "";
}

TEST(Schema, HasExactlyTheCataloguedColumns) {
  auto db = testing::memoryDatabase();
  for (const auto& table : allTables()) {
    auto names = db.column("SELECT name FROM pragma_table_info(?1)", {std::string(table.name)});
    ASSERT_TRUE(names.ok());
    std::set<std::string> stored;
    for (const auto& name : names.value()) stored.insert(std::get<std::string>(name));
    std::set<std::string> catalogued;
    for (const auto& column : table.columns) catalogued.insert(std::string(column.name));
    EXPECT_EQ(stored, catalogued) << table.name;
  }
}

TEST(Schema, MigratesOnceAndRefusesNewerFiles) {
  auto db = testing::memoryDatabase();
  EXPECT_EQ(schemaVersion(db).value(), latestSchemaVersion());
  ASSERT_TRUE(migrate(db).ok());
  EXPECT_EQ(schemaVersion(db).value(), latestSchemaVersion());
  ASSERT_TRUE(db.exec("PRAGMA user_version = " + std::to_string(latestSchemaVersion() + 1)).ok());
  auto refused = migrate(db);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().message.find("newer"), std::string::npos);
}

TEST(Schema, MovesUpdatedAtOnEveryChange) {
  auto db = testing::memoryDatabase();
  testing::addCompany(db, "a");
  testing::execute(db,
                   "UPDATE customers SET updated_at = '2000-01-01T00:00:00.000Z';"
                   "UPDATE invoices SET updated_at = '2000-01-01T00:00:00.000Z';");
  // A write that does not name updated_at still moves it.
  testing::execute(db, "UPDATE customers SET name = 'Renamed' WHERE id = 'a-shop1'");
  EXPECT_GT(textAt(db, "SELECT updated_at FROM customers WHERE id = 'a-shop1'"), "2025");
  EXPECT_EQ(textAt(db, "SELECT updated_at FROM customers WHERE id = 'a-shop2'"),
            "2000-01-01T00:00:00.000Z");
  // A change of a line moves its invoice.
  testing::execute(db, "UPDATE invoice_lines SET quantity = 3 WHERE id = 'a-driver-invoice-a'");
  EXPECT_GT(textAt(db, "SELECT updated_at FROM invoices WHERE id = 'a-driver-invoice'"), "2025");
  EXPECT_EQ(textAt(db, "SELECT updated_at FROM invoices WHERE id = 'a-driver2-invoice'"),
            "2000-01-01T00:00:00.000Z");
}

TEST(Schema, RefusesRowsThatBreakItsRules) {
  auto db = testing::memoryDatabase();
  testing::addCompany(db, "a");
  for (const char* sql : {
           "INSERT INTO customers (id, company_id, currency) VALUES ('x', 'a', 'EUR')",
           "INSERT INTO route_plan_stops (id, company_id, driver_id, customer_id, weekday)"
           " VALUES ('x', 'a', 'd', 'c', 7)",
           "INSERT INTO user_profiles (id, company_id, username) VALUES ('x', 'a', 'A-M')",
           "INSERT INTO invoice_lines (id, invoice_id, company_id, product_id) VALUES ('x', "
           "'none', 'a', 'p')",
       }) {
    EXPECT_FALSE(db.exec(sql).ok()) << sql;
  }
}

}  // namespace
}  // namespace zelvora::backend::store
