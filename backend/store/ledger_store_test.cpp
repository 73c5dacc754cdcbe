/*
 * Tests the running figures and the invoice numbers at their limits, against fresh in-memory
 * databases. The first test sends each kind of move to the edge of the safe range and reads the
 * stored figure back with plain SQL, so it does not rely on the functions under test to report
 * themselves. The second goes through the whole mutation path and then asks the invariant check
 * whether the documents and the figures still agree. The last counts the steps SQLite takes, since
 * a slow query and a quick one give the same number.
 */
#include "backend/store/ledger_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "backend/core/fault.h"
#include "backend/mutations/apply_mutation.h"
#include "backend/store/invariants.h"
#include "backend/testing/test_database.h"

namespace zelvora::backend::store {
namespace {

// 2^53 - 1, the largest integer up to which a double holds every whole number exactly.
constexpr std::int64_t kMaxSafe = 9'007'199'254'740'991;

// Reads one integer from the first row. A failed, empty or non-integer answer marks the test as
// failed and yields 0, so the caller runs on without touching a missing value. The type is checked
// because SQLite turns an integer sum that overflows 64 bits into a real.
std::int64_t figure(Database& db, const std::string& sql) {
  auto value = db.column(sql);
  EXPECT_TRUE(value.ok() && !value.value().empty()) << sql;
  if (!value.ok() || value.value().empty()) return 0;
  const auto* integer = std::get_if<std::int64_t>(&value.value().front());
  EXPECT_NE(integer, nullptr) << sql << " is no longer an integer";
  return integer != nullptr ? *integer : 0;
}

struct Move {
  const char* name;
  std::function<Result<Ok>(Database&, std::int64_t)> move;
  const char* read;  // the figure the move changes
};

// Every running figure moves up to the edge of the safe range and no further, and a refused
// move leaves the figure as it was.
TEST(LedgerStore, RunningFiguresStayWithinTheSafeRange) {
  const std::vector<Move> moves = {
      {"a customer's balance",
       [](Database& db, std::int64_t delta) {
         return moveCustomerBalance(db, "a", "a-shop1", delta);
       },
       "SELECT balance_minor FROM customers WHERE id = 'a-shop1'"},
      {"a product's pieces",
       [](Database& db, std::int64_t delta) {
         return moveStock(db, "a", "a-active", false, delta, "sale", "inv-1");
       },
       "SELECT warehouse_base_pieces FROM products WHERE id = 'a-active'"},
      {"a product's grams",
       [](Database& db, std::int64_t delta) {
         return moveStock(db, "a", "a-active", true, delta, "sale", "inv-1");
       },
       "SELECT warehouse_weight_milli FROM products WHERE id = 'a-active'"},
      {"the pounds of the treasury",
       [](Database& db, std::int64_t delta) { return addToTreasury(db, "a", "SYP", delta); },
       "SELECT syp_treasury FROM companies WHERE id = 'a'"},
      {"the cents of the treasury",
       [](Database& db, std::int64_t delta) { return addToTreasury(db, "a", "USD", delta); },
       "SELECT usd_treasury_cents FROM companies WHERE id = 'a'"},
  };
  for (const auto& m : moves) {
    // A new database for each figure and direction, as the arithmetic counts from zero: upwards
    // the figure goes to kMaxSafe - 1, then to kMaxSafe, and the next step of 1 must be refused.
    for (const std::int64_t direction : {1, -1}) {
      SCOPED_TRACE(std::string(m.name) + (direction > 0 ? " upwards" : " downwards"));
      auto db = testing::memoryDatabase();
      testing::addCompany(db, "a");
      ASSERT_TRUE(m.move(db, direction * (kMaxSafe - 1)).ok());
      ASSERT_TRUE(m.move(db, direction).ok()) << "the edge itself is a safe figure";
      EXPECT_EQ(figure(db, m.read), direction * kMaxSafe);
      const auto past = m.move(db, direction);
      ASSERT_FALSE(past.ok());
      // 22003 is the SQLSTATE for a numeric value out of range.
      EXPECT_EQ(report(past.error()).code, "22003") << past.error().message;
      EXPECT_NE(past.error().message.find("AMOUNT_OUT_OF_RANGE"), std::string::npos);
      // A single large step from the edge would reach twice kMaxSafe, which still fits in 64 bits,
      // so the refusal has to come from the range check and not from an overflow.
      const auto far = m.move(db, direction * kMaxSafe);
      ASSERT_FALSE(far.ok());
      EXPECT_EQ(figure(db, m.read), direction * kMaxSafe) << "a refused move changes nothing";
      EXPECT_TRUE(m.move(db, -direction).ok()) << "a move back into the range is fine";
    }
  }
}

// The run: a driver collecting the largest amount again and again from one shop.
TEST(LedgerStore, RepeatedLargestVouchersStopAtTheEdgeAndTheCheckStillPasses) {
  auto db = testing::memoryDatabase();
  testing::addCompany(db, "a");
  const auth::Principal driver{"a-driver", "a", "driver", "s1", true};
  std::vector<std::string> refusals;
  for (int i = 0; i < 3; ++i) {
    // Each pass has its own voucher and mutation id, so the second and third are new collections
    // and not repeats of one already applied.
    const std::string id = "dv-" + std::to_string(i);
    auto applied = mutations::applyOutboxMutation(
        db, driver,
        {{"p_mutation_id", "m-" + id},
         {"p_company_id", "a"},
         {"p_entity_type", "driver_voucher"},
         {"p_entity_id", id},
         {"p_payload",
          {{"customerId", "a-shop1"}, {"currency", "SYP"}, {"amountMinor", kMaxSafe}}}},
        1'767'225'600'000);
    if (!applied) refusals.push_back(report(applied.error()).code);
  }
  // The first voucher takes the balance from 0 to -kMaxSafe; the other two would pass the edge and
  // are refused.
  EXPECT_EQ(refusals, (std::vector<std::string>{"22003", "22003"}));
  EXPECT_EQ(figure(db, "SELECT balance_minor FROM customers WHERE id = 'a-shop1'"), -kMaxSafe);
  EXPECT_EQ(figure(db, "SELECT count(*) FROM payment_vouchers"), 1) << "refusals store nothing";
  auto violations = findInvariantViolations(db);
  ASSERT_TRUE(violations.ok()) << violations.error().message;
  EXPECT_TRUE(violations.value().empty());
}

// The work SQLite does to find the next number, in virtual machine steps.
std::int64_t stepsToNumber(Database& db, const std::string& companyId) {
  std::int64_t steps = 0;
  // With an interval of 1 the handler is called about once per virtual machine instruction;
  // returning 0 lets the query go on.
  sqlite3_progress_handler(
      db.handle(), 1,
      [](void* counted) {
        ++*static_cast<std::int64_t*>(counted);
        return 0;
      },
      &steps);
  auto number = nextInvoiceNumber(db, companyId);
  // The handler holds a pointer to the local counter, so it must be removed before this function
  // returns.
  sqlite3_progress_handler(db.handle(), 0, nullptr, nullptr);
  EXPECT_TRUE(number.ok());
  return steps;
}

TEST(LedgerStore, NumbersTheNextInvoiceWithoutReadingTheOthers) {
  auto db = testing::memoryDatabase();
  testing::addCompany(db, "a");
  testing::addCompany(db, "b");
  const auto fewSteps = stepsToNumber(db, "a");
  // Thousands more of the company's invoices (and of another company) cost no more steps.
  testing::execute(db,
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000)"
                   " INSERT INTO invoices (id, company_id, invoice_number, driver_id, customer_id)"
                   " SELECT c || '-bulk-' || i, c, 2000 + i, c || '-driver', c || '-shop1'"
                   " FROM n, (SELECT 'a' AS c UNION ALL SELECT 'b')");
  EXPECT_EQ(stepsToNumber(db, "a"), fewSteps);
  auto next = nextInvoiceNumber(db, "a");
  ASSERT_TRUE(next.ok());
  // The bulk rows carry the numbers 2001 to 7000, so the next is 7001; company "c" has no invoices
  // and starts at 1001.
  EXPECT_EQ(next.value(), 7001);
  auto fresh = nextInvoiceNumber(db, "c");
  ASSERT_TRUE(fresh.ok());
  EXPECT_EQ(fresh.value(), 1001);
}

}  // namespace
}  // namespace zelvora::backend::store
