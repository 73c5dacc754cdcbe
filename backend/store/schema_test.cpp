/*
 * Checks the migrated schema against the catalogue, the version rules, the history and timestamp
 * triggers, and the constraints. Every test starts from its own testing::memoryDatabase(), which
 * already stands at the latest version, and most then add sample rows with testing::addCompany.
 * They change data with raw SQL and mostly read it back through textAt and numberAt, so what is
 * tested is what the database itself does on a write, not what the store's functions add.
 */
#include "backend/store/schema.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "backend/store/catalog.h"
#include "backend/store/invariants.h"
#include "backend/testing/test_database.h"

namespace zelvora::backend::store {
namespace {

// Gives the first value of the query as text. A failed query is reported as a test failure and
// yields "", while a query without rows yields "" with no report of its own. The value must be
// stored as text, since std::get throws on any other type, NULL included.
std::string textAt(Database& db, const std::string& sql) {
  auto value = db.column(sql);
  EXPECT_TRUE(value.ok()) << (value.ok() ? "" : value.error().message);
  return value.ok() && !value.value().empty() ? std::get<std::string>(value.value()[0]) : "";
}

// Comparing sets in both directions catches a column missing from the schema as well as one
// missing from the catalogue; column order plays no part. A table that does not exist gives no
// names, so it shows up as a difference too.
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

// The second migrate must succeed and leave the version alone. The refusal is recognised by the
// word "newer" in its message, so rewording that error means changing this test.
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

// Works like textAt for integers, with -1 as the fallback because no count can equal it.
std::int64_t numberAt(Database& db, const std::string& sql) {
  auto value = db.column(sql);
  EXPECT_TRUE(value.ok()) << (value.ok() ? "" : value.error().message);
  return value.ok() && !value.value().empty() ? std::get<std::int64_t>(value.value()[0]) : -1;
}

// A file of version 2, with a notice for everyone, comes through version 3 whole: prices and
// rates as they stand, one notice per user, every running figure still equal to its documents.
TEST(Schema, MigratesAVersion2File) {
  auto db = testing::memoryDatabase();
  // Takes the new database back to version 2 by removing the history tables and their triggers.
  // This has to come before addCompany: triggers left in place would write to tables that are
  // gone, and rows added earlier would already have a history.
  testing::execute(db,
                   "DROP TRIGGER products_priced; DROP TRIGGER products_repriced;"
                   "DROP TRIGGER companies_rated; DROP TRIGGER companies_rerated;"
                   "DROP TABLE product_prices; DROP TABLE exchange_rates;"
                   "PRAGMA user_version = 2;");
  testing::addCompany(db, "a");
  testing::addCompany(db, "b");
  // Sets values that can be recognised after the migration: a price of 700 with an old creation
  // time, and a notice marked as read in company b but left unread in company a.
  testing::execute(db,
                   "UPDATE products SET carton_price_minor = 700, created_at ="
                   " '2025-05-05T05:05:05.000Z' WHERE id = 'a-active';"
                   "UPDATE notifications SET is_read = 1 WHERE id = 'b-note-all'");
  ASSERT_TRUE(migrate(db).ok());
  EXPECT_EQ(schemaVersion(db).value(), latestSchemaVersion());

  // Each product must get one opening price.
  EXPECT_EQ(numberAt(db, "SELECT count(*) FROM product_prices"),
            numberAt(db, "SELECT count(*) FROM products"));
  // The opening price counts from the product's creation, not from the moment of the migration.
  EXPECT_EQ(textAt(db,
                   "SELECT valid_from || ' ' || carton_price_minor FROM product_prices"
                   " WHERE product_id = 'a-active'"),
            "2025-05-05T05:05:05.000Z 700");
  // One opening rate for each of the two companies.
  EXPECT_EQ(numberAt(db, "SELECT count(*) FROM exchange_rates WHERE rate = 11500"), 2);
  EXPECT_EQ(numberAt(db, "SELECT count(*) FROM notifications WHERE recipient_user_id IS NULL"), 0);
  // Two companies with three users each give six notices. Those of b carry over the read mark set
  // above and those of a stay unread. The inner ORDER BY fixes the order in which the texts are
  // joined.
  EXPECT_EQ(textAt(db,
                   "SELECT group_concat(recipient_user_id || '=' || is_read, ' ') FROM"
                   " (SELECT * FROM notifications WHERE title = 'All' ORDER BY id)"),
            "a-driver=0 a-driver2=0 a-manager=0 b-driver=1 b-driver2=1 b-manager=1");
  auto violations = findInvariantViolations(db);
  ASSERT_TRUE(violations.ok());
  EXPECT_TRUE(violations.value().empty());

  // From now on every change of a price or a rate is kept.
  testing::execute(db,
                   "UPDATE products SET carton_price_minor = 800 WHERE id = 'a-active';"
                   "UPDATE products SET name = 'Renamed' WHERE id = 'a-active';"
                   "UPDATE companies SET active_exchange_rate = 12000 WHERE id = 'a';");
  // The opening 700 and the new 800 make two rows; the rename adds none, because it leaves the
  // price as it was.
  EXPECT_EQ(numberAt(db, "SELECT count(*) FROM product_prices WHERE product_id = 'a-active'"), 2);
  EXPECT_EQ(numberAt(db, "SELECT count(*) FROM exchange_rates WHERE company_id = 'a'"), 2);
}

TEST(Schema, MovesUpdatedAtOnEveryChange) {
  auto db = testing::memoryDatabase();
  testing::addCompany(db, "a");
  // Stamps every row with an old time first, so that a later move is visible. An update that sets
  // updated_at itself keeps the given value, as the untouched a-shop2 shows below.
  testing::execute(db,
                   "UPDATE customers SET updated_at = '2000-01-01T00:00:00.000Z';"
                   "UPDATE invoices SET updated_at = '2000-01-01T00:00:00.000Z';");
  // A write that does not name updated_at still moves it.
  testing::execute(db, "UPDATE customers SET name = 'Renamed' WHERE id = 'a-shop1'");
  // Timestamps in this format sort as text in time order, so any stamp from 2025 on is greater
  // than "2025". The "" of a failed read is smaller and fails as well.
  EXPECT_GT(textAt(db, "SELECT updated_at FROM customers WHERE id = 'a-shop1'"), "2025");
  EXPECT_EQ(textAt(db, "SELECT updated_at FROM customers WHERE id = 'a-shop2'"),
            "2000-01-01T00:00:00.000Z");
  // A change of a line moves its invoice.
  testing::execute(db, "UPDATE invoice_lines SET quantity = 3 WHERE id = 'a-driver-invoice-a'");
  EXPECT_GT(textAt(db, "SELECT updated_at FROM invoices WHERE id = 'a-driver-invoice'"), "2025");
  EXPECT_EQ(textAt(db, "SELECT updated_at FROM invoices WHERE id = 'a-driver2-invoice'"),
            "2000-01-01T00:00:00.000Z");
}

// Each statement must be refused, whichever rule does it; the error itself is not compared. EXPECT
// keeps the loop going, so one accepted row does not hide the others.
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
