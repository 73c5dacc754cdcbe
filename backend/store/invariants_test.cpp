/*
 * Tests the check of running figures on an in-memory database. Each test starts from a company
 * whose figures agree, changes rows with plain SQL, which bypasses the code that keeps figures and
 * documents in step, and looks at the findings. The cases cover each kind of finding, sums beyond
 * 64 bits and a new stock count.
 */
#include "backend/store/invariants.h"

#include <gtest/gtest.h>

#include "backend/testing/test_database.h"

namespace zelvora::backend::store {
namespace {

// Gives each test its own database holding the company "a", whose rows carry ids with the prefix
// "a-".
class Invariants : public ::testing::Test {
 protected:
  void SetUp() override { testing::addCompany(db, "a"); }

  // If the check itself fails, the expectation marks the test as failed and an empty list lets it
  // run on.
  std::vector<std::string> findings() {
    auto found = findInvariantViolations(db);
    EXPECT_TRUE(found.ok()) << found.error().message;
    return found.ok() ? found.value() : std::vector<std::string>{};
  }

  Database db = testing::memoryDatabase();
};

// The baseline for the other tests: what they find comes from their own changes.
TEST_F(Invariants, AConsistentCompanyHasNone) { EXPECT_TRUE(findings().empty()); }

TEST_F(Invariants, EachFigureMovedBehindTheDocumentsIsFound) {
  struct Case {
    const char* sql;
    const char* finding;
  };
  // Some cases make a second change to keep earlier checks quiet. The extra movement of -1 also
  // sets the stock to -1, so that only the invoice check objects; the voucher of 5 also sets the
  // balance to -5, so that only the treasury is off.
  const Case cases[] = {
      {"UPDATE customers SET balance_minor = 5 WHERE id = 'a-shop1'", "customer balance a-shop1"},
      {"UPDATE customers SET opening_balance_minor = 7 WHERE id = 'a-free'",
       "customer balance a-free"},
      {"UPDATE products SET warehouse_base_pieces = 3 WHERE id = 'a-active'",
       "product stock (pieces) a-active"},
      {"UPDATE products SET warehouse_weight_milli = 3 WHERE id = 'a-active'",
       "product stock (grams) a-active"},
      {"INSERT INTO stock_movements (company_id, product_id, reason, invoice_id, base_pieces)"
       " VALUES ('a', 'a-active', 'sale', 'a-driver-invoice', -1);"
       "UPDATE products SET warehouse_base_pieces = -1 WHERE id = 'a-active'",
       "invoice stock movements a-driver-invoice a-active"},
      {"UPDATE companies SET syp_treasury = 10", "treasury SYP a"},
      {"INSERT INTO payment_vouchers (id, company_id, customer_id, source, currency,"
       " amount_minor) VALUES ('v', 'a', 'a-shop1', 'manager_hq', 'USD', 5);"
       "UPDATE customers SET balance_minor = -5 WHERE id = 'a-shop1'",
       "treasury USD a"},
  };
  for (const auto& c : cases) {
    // A fresh database per case keeps one case's damage out of the next.
    db = testing::memoryDatabase();
    testing::addCompany(db, "a");
    testing::execute(db, c.sql);
    const auto found = findings();
    ASSERT_FALSE(found.empty()) << c.sql;
    // Searching backwards from position 0 makes this a prefix test; the figures after the name are
    // not compared.
    EXPECT_EQ(found.front().rfind(c.finding, 0), 0u) << found.front();
  }
}

// Sales and collections of the largest amounts, one after another: each kind adds up past
// the 64-bit range, the balance they leave does not, and the check counts them exactly.
TEST_F(Invariants, DocumentsSummingPastTheIntegerRangeAreCountedExactly) {
  // 1100 times 9007199254740991 is about 9.9e18, above the 64-bit maximum of about 9.2e18.
  // Invoices and vouchers cancel out, so the stored balance needs no change.
  testing::execute(db,
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1100)"
                   " INSERT INTO invoices (id, company_id, invoice_number, driver_id, customer_id,"
                   " net_total_minor) SELECT 'big-' || i, 'a', 5000 + i, 'a-driver', 'a-shop1',"
                   " 9007199254740991 FROM n;"
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1100)"
                   " INSERT INTO payment_vouchers (id, company_id, customer_id, amount_minor)"
                   " SELECT 'big-' || i, 'a', 'a-shop1', 9007199254740991 FROM n;");
  EXPECT_TRUE(findings().empty());
  // A difference of 1 must still show beside sums of that size, which rules out rounding.
  testing::execute(db, "UPDATE customers SET balance_minor = 1 WHERE id = 'a-shop1'");
  EXPECT_EQ(findings(),
            std::vector<std::string>{"customer balance a-shop1: stored 1, documents give 0"});
}

// The count's row carries the counted 40 itself, and movements before it no longer matter.
TEST_F(Invariants, ACountResetsTheStockItIsMeasuredFrom) {
  testing::execute(db,
                   "UPDATE products SET warehouse_base_pieces = 40 WHERE id = 'a-active';"
                   "INSERT INTO stock_movements (company_id, product_id, reason, base_pieces)"
                   " VALUES ('a', 'a-active', 'count', 40)");
  EXPECT_TRUE(findings().empty());
}

}  // namespace
}  // namespace zelvora::backend::store
