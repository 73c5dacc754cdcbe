/*
 * Creates the database that store tests run on and fills it with one company per label.
 * memoryDatabase opens and migrates it, and must come first because addCompany inserts into the
 * migrated tables. addCompany fills the label into a fixed SQL script and runs it through execute,
 * so its ids can be predicted from the label.
 */
#include "backend/testing/test_database.h"

#include <gtest/gtest.h>

#include "backend/store/schema.h"

namespace zelvora::backend::testing {

// Failures are reported with EXPECT because GoogleTest's ASSERT macros return without a value and
// cannot be used in a function that returns one.
store::Database memoryDatabase() {
  auto db = store::Database::open(":memory:");
  EXPECT_TRUE(db.ok()) << (db.ok() ? "" : db.error().message);
  auto migrated = store::migrate(db.value());
  EXPECT_TRUE(migrated.ok()) << (migrated.ok() ? "" : migrated.error().message);
  return std::move(db.value());
}

// A failed ASSERT leaves only this function; the calling test goes on with the failure recorded.
void execute(store::Database& db, const std::string& sql) {
  auto done = db.exec(sql);
  ASSERT_TRUE(done.ok()) << done.error().message << "\n" << sql;
}

namespace {

// The fixture's SQL with "$" standing for the company's label.
std::string forCompany(std::string_view sql, const std::string& label) {
  std::string out;
  // Replaces each "$", inside longer words too: with label "a", '$-shop1' becomes 'a-shop1' and
  // '09$1' becomes '09a1'. The script therefore cannot contain a literal "$".
  for (const char c : sql) {
    if (c == '$') {
      out += label;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Rows that others refer to come first, such as companies before products and invoices before
// their lines. Ids are built from the label, so each label can be added only once per database.
constexpr std::string_view kCompanyRows = R"sql(
INSERT INTO companies (id, name) VALUES ('$', 'Company $');
INSERT INTO user_profiles (id, company_id, role, username, phone) VALUES
  ('$-manager', '$', 'manager', '$-m', '09$1'),
  ('$-driver', '$', 'driver', '$-d', '09$2'),
  ('$-driver2', '$', 'driver', '$-d2', '09$3');
INSERT INTO product_groups (id, company_id, name) VALUES ('$-group', '$', 'Group');
INSERT INTO products (id, company_id, group_id, name, is_active) VALUES
  ('$-active', '$', '$-group', 'Active', 1),
  ('$-inactive', '$', '$-group', 'Inactive', 0);
INSERT INTO customers (id, company_id, name, assigned_driver_id) VALUES
  ('$-shop1', '$', 'Shop 1', '$-driver'),
  ('$-shop2', '$', 'Shop 2', '$-driver2'),
  ('$-free', '$', 'Free shop', '');
INSERT INTO invoices (id, company_id, invoice_number, driver_id, customer_id) VALUES
  ('$-driver-invoice', '$', 1001, '$-driver', '$-shop1'),
  ('$-driver2-invoice', '$', 1002, '$-driver2', '$-shop2');
INSERT INTO invoice_lines (id, invoice_id, company_id, line_order, product_id) VALUES
  ('$-driver-invoice-b', '$-driver-invoice', '$', 2, '$-active'),
  ('$-driver-invoice-a', '$-driver-invoice', '$', 1, '$-active'),
  ('$-driver2-invoice-b', '$-driver2-invoice', '$', 2, '$-active'),
  ('$-driver2-invoice-a', '$-driver2-invoice', '$', 1, '$-active');
INSERT INTO notifications (id, company_id, recipient_user_id, title) VALUES
  ('$-note-all', '$', NULL, 'All'),
  ('$-note-driver', '$', '$-driver', 'Driver');
)sql";

}  // namespace

TestCompany addCompany(store::Database& db, std::string_view label) {
  const std::string c(label);
  execute(db, forCompany(kCompanyRows, c));
  return {c, c + "-manager", c + "-driver", c + "-driver2"};
}

}  // namespace zelvora::backend::testing
