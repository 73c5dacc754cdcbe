/*
 * Corrects a real posted invoice and checks the balance, the stock, the quarantine and the
 * amendment history afterwards. The fixture posts the invoice through the outbox mutation, so the
 * corrections work on the same side effects a driver's device would cause. From there the customer
 * owes 50 and the stock is 48, and the tests work out their expected numbers from these. Most
 * successful corrections are followed by a check of the store's own invariants.
 */
#include "backend/rpc/invoice_corrections.h"

#include <gtest/gtest.h>

#include "backend/core/fault.h"
#include "backend/mutations/apply_mutation.h"
#include "backend/store/invariants.h"
#include "backend/testing/test_database.h"

namespace zelvora::backend::rpc {
namespace {

using nlohmann::json;

constexpr std::int64_t kNow = 1767225600000;  // 2026-01-01T00:00:00Z

// Gives every test a new database holding the one invoice "inv", posted by the driver and not yet
// corrected.
class InvoiceCorrections : public ::testing::Test {
 protected:
  void SetUp() override {
    // The opening stock of 50 is set on the product and also recorded as a count movement. The
    // invoice then takes 3 pieces and brings 1 sellable piece back, which leaves 48; the damaged
    // piece is not added.
    company = testing::addCompany(db, "a");
    // The catalogue's piece price is the 100 the invoice below states.
    testing::execute(db,
                     "UPDATE products SET warehouse_base_pieces = 50, piece_price_mode = 'custom',"
                     " custom_piece_price_minor = 100 WHERE id = 'a-active';"
                     "INSERT INTO stock_movements (company_id, product_id, reason, base_pieces)"
                     " VALUES ('a', 'a-active', 'count', 50);");
    // Three pieces at 100, one sellable and one damaged piece back at 100, 50 paid.
    const json payload = {{"customerId", "a-shop1"},
                          {"currency", "SYP"},
                          {"businessDate", "2026-01-01"},
                          {"paidMinor", 50},
                          {"lines",
                           {{{"id", "l1"},
                             {"productId", "a-active"},
                             {"unit", "piece"},
                             {"quantity", 3},
                             {"basePieces", 3},
                             {"officialUnitPriceMinor", 100},
                             {"soldUnitPriceMinor", 100}}}},
                          {"returns",
                           {{{"id", "r1"},
                             {"productId", "a-active"},
                             {"unit", "piece"},
                             {"quantity", 1},
                             {"basePieces", 1},
                             {"unitPriceMinor", 100},
                             {"condition", "sellable"}},
                            {{"id", "r2"},
                             {"productId", "a-active"},
                             {"unit", "piece"},
                             {"quantity", 1},
                             {"basePieces", 1},
                             {"unitPriceMinor", 100},
                             {"condition", "damaged"}}}}};
    // Applied as the driver, because the day inspection later looks for the invoice under that
    // driver. If it is refused, the assertion stops the test before it can check numbers that were
    // never set up.
    auto applied = mutations::applyOutboxMutation(db, driver(),
                                                  {{"p_mutation_id", "m1"},
                                                   {"p_company_id", "a"},
                                                   {"p_entity_type", "invoice"},
                                                   {"p_entity_id", "inv"},
                                                   {"p_payload", payload}},
                                                  kNow);
    ASSERT_TRUE(applied.ok()) << applied.error().message;
  }

  // The callers are built by hand, with no token or stored session, as the functions under test
  // take a ready principal. The final true marks the user as active, which a correction requires.
  auth::Principal manager() const { return {company.managerId, "a", "manager", "s1", true}; }
  auth::Principal driver() const { return {company.driverId, "a", "driver", "s2", true}; }

  // Reads the first value of the query, which must be an integer, as std::get throws on text.
  std::int64_t number(const std::string& sql) {
    auto value = db.column(sql);
    EXPECT_TRUE(value.ok() && !value.value().empty()) << sql;
    return std::get<std::int64_t>(value.value().front());
  }
  std::int64_t balance() {
    return number("SELECT balance_minor FROM customers WHERE id = 'a-shop1'");
  }
  // Counts sellable pieces only; damaged returns are found in damaged_quarantine.
  std::int64_t stock() {
    return number("SELECT warehouse_base_pieces FROM products WHERE id = 'a-active'");
  }
  // Reports each violation as a failure of its own, so one run shows all of them and not just the
  // first.
  void expectInvariantsHold() {
    auto found = store::findInvariantViolations(db);
    ASSERT_TRUE(found.ok());
    for (const auto& violation : found.value()) ADD_FAILURE() << violation;
  }

  store::Database db = testing::memoryDatabase();
  testing::TestCompany company;
};

TEST_F(InvoiceCorrections, AnAmendmentMovesTheBalanceByTheChangeOfPayment) {
  // Three pieces at 100, less two returned at 100, less 50 paid, leaves 50 owed.
  ASSERT_EQ(balance(), 300 - 200 - 50);
  auto amended = amendInvoice(db, manager(),
                              {{"p_invoice_id", "inv"},
                               {"p_new_paid_minor", 120},
                               {"p_notes", "paid more"},
                               {"p_reason", "receipt found"}},
                              kNow);
  ASSERT_TRUE(amended.ok()) << amended.error().message;
  // The payment rises by 70, so the balance falls from 50 to -20. A negative balance is allowed
  // and means the customer has paid more than is owed.
  EXPECT_EQ(balance(), 300 - 200 - 120);
  // The history is stored as JSON text in the invoice row. One amendment must give exactly one
  // entry, with both the old and the new amount.
  auto history = db.column("SELECT amendment_history FROM invoices WHERE id = 'inv'");
  const auto entries = json::parse(std::get<std::string>(history.value().front()));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["old_paid_minor"], 50);
  EXPECT_EQ(entries[0]["new_paid_minor"], 120);
  EXPECT_EQ(entries[0]["reason"], "receipt found");
  expectInvariantsHold();
}

// Amends first and voids afterwards, so the void has to start from the amended payment and not
// from the one first posted.
TEST_F(InvoiceCorrections, AVoidReversesBalanceStockAndDamagedReturnsExactly) {
  ASSERT_EQ(stock(), 50 - 3 + 1);
  // With 0 paid the balance becomes 100. The void must take back all 100; counting the first
  // payment of 50 would leave 50 behind.
  ASSERT_TRUE(amendInvoice(db, manager(),
                           {{"p_invoice_id", "inv"}, {"p_new_paid_minor", 0}, {"p_reason", "fix"}},
                           kNow)
                  .ok());
  auto voided =
      voidInvoice(db, manager(), {{"p_invoice_id", "inv"}, {"p_reason", "wrong shop"}}, kNow);
  ASSERT_TRUE(voided.ok()) << voided.error().message;
  EXPECT_EQ(balance(), 0);
  // The 3 sold pieces come back and the 1 returned piece goes out again: 48 + 3 - 1 = 50.
  EXPECT_EQ(stock(), 50);
  // The damaged piece was still unsettled in quarantine, and such a row ends as voided_invoice.
  EXPECT_EQ(number("SELECT COUNT(*) FROM damaged_quarantine WHERE status = 'voided_invoice'"), 1);
  expectInvariantsHold();

  // Both corrections are tried on the voided invoice. Each must be refused, and the balance and
  // stock checked after the loop show that nothing was reversed twice.
  for (const auto& again :
       {voidInvoice(db, manager(), {{"p_invoice_id", "inv"}, {"p_reason", "twice"}}, kNow),
        amendInvoice(db, manager(),
                     {{"p_invoice_id", "inv"}, {"p_new_paid_minor", 1}, {"p_reason", "late"}},
                     kNow)}) {
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(report(again.error()).code, "INVOICE_ALREADY_VOIDED");
  }
  EXPECT_EQ(balance(), 0);
  EXPECT_EQ(stock(), 50);
}

// A damaged return that was already written off gets a different final status from an open one, so
// the two can be told apart after the void.
TEST_F(InvoiceCorrections, AVoidMarksSettledDamagedReturnsAsReversed) {
  testing::execute(db,
                   "UPDATE damaged_quarantine SET status = 'written_off' WHERE invoice_id = 'inv'");
  ASSERT_TRUE(
      voidInvoice(db, manager(), {{"p_invoice_id", "inv"}, {"p_reason", "wrong shop"}}, kNow).ok());
  EXPECT_EQ(number("SELECT COUNT(*) FROM damaged_quarantine WHERE status = 'voided_reversal'"), 1);
  // Counting every voided status shows that the one row was changed in place, with no second row
  // beside it.
  EXPECT_EQ(number("SELECT COUNT(*) FROM damaged_quarantine WHERE status LIKE 'voided%'"), 1);
  expectInvariantsHold();
}

TEST_F(InvoiceCorrections, RefusalsChangeNothing) {
  struct Case {
    bool byManager;
    json args;
    const char* code;
  };
  // Each case is wrong in one respect only, so the code it expects can come from just one check. "
  // ab  " has seven characters but only two once trimmed.
  const Case cases[] = {
      {false, {{"p_invoice_id", "inv"}, {"p_reason", "by a driver"}}, "FORBIDDEN"},
      {true, {{"p_invoice_id", "inv"}, {"p_reason", "no"}}, "CORRECTION_REASON_REQUIRED"},
      {true, {{"p_invoice_id", "inv"}, {"p_reason", "   ab  "}}, "CORRECTION_REASON_REQUIRED"},
      {true, {{"p_invoice_id", "other"}, {"p_reason", "missing one"}}, "INVOICE_NOT_FOUND"},
      {true,
       {{"p_invoice_id", "inv"}, {"p_reason", "negative"}, {"p_new_paid_minor", -1}},
       "INVALID_PAID_AMOUNT"},
      {true,
       {{"p_invoice_id", "inv"}, {"p_reason", "words"}, {"p_new_paid_minor", "lots"}},
       "INVALID_PAID_AMOUNT"},
  };
  for (const auto& c : cases) {
    auto args = c.args;
    // Cases that are not about the amount get a valid one, as they would otherwise be open to
    // refusal for a missing payment.
    if (!args.contains("p_new_paid_minor")) args["p_new_paid_minor"] = 10;
    auto answer = amendInvoice(db, c.byManager ? manager() : driver(), args, kNow);
    ASSERT_FALSE(answer.ok()) << c.args.dump();
    EXPECT_EQ(report(answer.error()).code, c.code) << c.args.dump();
  }
  // A void makes its own check of the caller, so it is tried separately from the amendments above.
  auto byDriver = voidInvoice(db, driver(), {{"p_invoice_id", "inv"}, {"p_reason", "mine"}}, kNow);
  ASSERT_FALSE(byDriver.ok());
  EXPECT_EQ(report(byDriver.error()).code, "FORBIDDEN");
  // These are the values SetUp left, so no refused call moved the balance or the stock.
  EXPECT_EQ(balance(), 50);
  EXPECT_EQ(stock(), 48);
}

// The date asked for is the businessDate of the fixture's invoice, and the driver is the one who
// posted it.
TEST_F(InvoiceCorrections, ADriversDayShowsItsDocuments) {
  auto day =
      inspectDriverDay(db, manager(), {{"p_driver_id", "a-driver"}, {"p_date", "2026-01-01"}});
  ASSERT_TRUE(day.ok()) << day.error().message;
  ASSERT_EQ(day.value()["invoices"].size(), 1u);
  EXPECT_EQ(day.value()["invoices"][0]["id"], "inv");
  ASSERT_EQ(day.value()["visits"].size(), 1u);
  EXPECT_EQ(day.value()["visits"][0]["outcome"], "invoiced");
  // Only the shape is checked: the fixture sends no positions, but the field must still be a list.
  EXPECT_TRUE(day.value()["breadcrumbs"].is_array());
  // The driver is refused even for his own day, as only managers may inspect.
  auto byDriver =
      inspectDriverDay(db, driver(), {{"p_driver_id", "a-driver"}, {"p_date", "2026-01-01"}});
  EXPECT_FALSE(byDriver.ok());
}

}  // namespace
}  // namespace zelvora::backend::rpc
