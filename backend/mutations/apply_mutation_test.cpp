/*
 * Sends outbox mutations through applyOutboxMutation against an in-memory database and checks both
 * the answer and the rows left behind. The ApplyMutation fixture seeds two companies, so that a
 * request from one can be tried on the rows of the other, and its apply helper wraps a kind, an
 * entity id and a payload into the request the server takes. Tests read single numbers back with
 * SQL, and several finish by running the store's invariant check over the whole database.
 * Rejections builds on the same fixture and runs a table of refused requests, replacing the
 * database before each case. Steps inside a test depend on their order, because invoice numbers,
 * balances and treasuries carry over from one call to the next.
 */
#include "backend/mutations/apply_mutation.h"

#include <gtest/gtest.h>

#include <functional>

#include "backend/core/fault.h"
#include "backend/store/invariants.h"
#include "backend/testing/test_database.h"

namespace zelvora::backend::mutations {
namespace {

using nlohmann::json;

// Passed as the current time on every call, so results don't depend on the real clock. It falls on
// the same day as the business dates in the payloads.
constexpr std::int64_t kNow = 1767225600000;  // 2026-01-01T00:00:00Z

// GoogleTest builds a new fixture object for each TEST_F, so no test sees rows written by another.
class ApplyMutation : public ::testing::Test {
 protected:
  // Stock is set twice, in the product row and as a 'count' movement of 100, so that the column
  // and the ledger agree before a test moves pieces.
  void SetUp() override {
    // The prefix given here begins the row ids the tests spell out, such as 'a-driver', 'a-active'
    // and 'b-shop1'.
    a = testing::addCompany(db, "a");
    b = testing::addCompany(db, "b");
    // The catalogue prices the invoices below state: 500 a carton of 12, 40 a piece.
    testing::execute(db,
                     "UPDATE products SET warehouse_base_pieces = 100, carton_price_minor = 500,"
                     " pieces_per_carton = 12, piece_price_mode = 'custom',"
                     " custom_piece_price_minor = 40 WHERE id = 'a-active';"
                     "INSERT INTO stock_movements (company_id, product_id, reason, base_pieces)"
                     " VALUES ('a', 'a-active', 'count', 100);"
                     "UPDATE user_profiles SET full_name = 'Driver A' WHERE id = 'a-driver';");
  }

  auth::Principal driver() const { return {a.driverId, a.id, "driver", "s1", true}; }
  auth::Principal manager() const { return {a.managerId, a.id, "manager", "s2", true}; }

  // The company is taken from the caller, so a test reaches across companies through the entity id
  // or the payload. Reusing a mutation id asks for a replay, while a new id with the same entity
  // id is a second request for the same thing.
  Result<json> apply(const auth::Principal& who, const std::string& mutationId,
                     const std::string& kind, const std::string& entityId, const json& payload) {
    return applyOutboxMutation(db, who,
                               {{"p_mutation_id", mutationId},
                                {"p_company_id", who.companyId},
                                {"p_entity_type", kind},
                                {"p_entity_id", entityId},
                                {"p_payload", payload}},
                               kNow);
  }

  // Takes the first row of a one-column query, which must hold an integer. SQLite gives a
  // comparison as 0 or 1, so text and real columns are tested by selecting an expression such as
  // status = 'superseded' and expecting 1.
  std::int64_t number(const std::string& sql) {
    auto value = db.column(sql);
    EXPECT_TRUE(value.ok() && !value.value().empty()) << sql;
    return std::get<std::int64_t>(value.value().front());
  }

  // Reports each violation as its own failure, so one run shows them all. The ASSERT leaves just
  // this helper, and the calling test goes on after it.
  void expectInvariantsHold() {
    auto found = store::findInvariantViolations(db);
    ASSERT_TRUE(found.ok()) << found.error().message;
    for (const auto& violation : found.value()) ADD_FAILURE() << violation;
  }

  // Two cartons of 12 at 500, a bonus piece, one sellable and one damaged return piece.
  static json invoice(const std::string& id) {
    // The sums agree with each other and with the prices from SetUp: 2 cartons at 500 make 1000,
    // two returned pieces at 40 make 80, and 1000 - 80 = 920. With 300 paid, the customer owes 620
    // more. Line and return ids are built from the invoice id, so two invoices in one test don't
    // share them. A test that changes one figure must change those derived from it, unless the
    // mismatch is what it tests.
    return {{"id", id},
            {"customerId", "a-shop1"},
            {"currency", "SYP"},
            {"exchangeRateAtSale", 11500},
            {"businessDate", "2026-01-01"},
            {"previousBalanceMinor", 0},
            {"paidMinor", 300},
            {"grossSalesMinor", 1000},
            {"returnsTotalMinor", 80},
            {"netTotalMinor", 920},
            {"lines",
             {{{"id", id + "-l1"},
               {"productId", "a-active"},
               {"unit", "carton"},
               {"piecesPerCarton", 12},
               {"quantity", 2},
               {"basePieces", 24},
               {"officialUnitPriceMinor", 500},
               {"soldUnitPriceMinor", 500},
               {"lineTotalMinor", 1000}},
              {{"id", id + "-l2"},
               {"productId", "a-active"},
               {"unit", "piece"},
               {"quantity", 1},
               {"basePieces", 1},
               {"officialUnitPriceMinor", 0},
               {"soldUnitPriceMinor", 0},
               {"isBonusFree", true}}}},
            {"returns",
             {{{"id", id + "-r1"},
               {"productId", "a-active"},
               {"unit", "piece"},
               {"quantity", 1},
               {"basePieces", 1},
               {"unitPriceMinor", 40},
               {"condition", "sellable"}},
              {{"id", id + "-r2"},
               {"productId", "a-active"},
               {"unit", "piece"},
               {"quantity", 1},
               {"basePieces", 1},
               {"unitPriceMinor", 40},
               {"condition", "damaged"}}}}};
  }

  // Starts empty and is filled by SetUp. The rejection table assigns a new database to it between
  // cases, after which SetUp must run again.
  store::Database db = testing::memoryDatabase();
  testing::TestCompany a;
  testing::TestCompany b;
};

TEST_F(ApplyMutation, AnInvoiceKeepsTheCodeTheDevicePrinted) {
  // Reads the code from the stored row, so that the table and the answer sent to the device are
  // checked separately.
  const auto codeOf = [this](const std::string& id) {
    auto value = db.column("SELECT invoice_code FROM invoices WHERE id = ?1", {id});
    EXPECT_TRUE(value.ok() && !value.value().empty()) << id;
    return std::get<std::string>(value.value().front());
  };
  // The device numbered it 1040; the server numbers it 1003 and keeps the printed code.
  const struct {
    // Serves as both the entity id and the id inside the payload.
    const char* id = nullptr;
    const char* stated = nullptr;
    // The code expected in the answer and in the row. A stated code stays when it has this
    // driver's prefix and a plain number; another prefix, a letter among the digits or a leading
    // zero gets the server's own code.
    const char* kept = nullptr;
  } cases[] = {
      {"inv-kept", "DER-1040", "DER-1040"},
      {"inv-other-driver", "D7F-1041", "DER-1004"},
      {"inv-not-a-number", "DER-10x", "DER-1005"},
      {"inv-leading-zero", "DER-0123", "DER-1006"},
  };
  int mutation = 0;
  // The order of the cases matters, because each accepted invoice uses up one server number even
  // when the printed code is kept. The first takes 1003 unseen, so the next three show 1004, 1005
  // and 1006. The kept 1040 does not move the server's counter forward.
  for (const auto& c : cases) {
    auto payload = invoice(c.id);
    payload["invoiceCode"] = c.stated;
    // Every case gets its own mutation id, mc1 to mc4; a repeated id would be answered as a replay
    // of the first invoice.
    auto answer = apply(driver(), "mc" + std::to_string(++mutation), "invoice", c.id, payload);
    ASSERT_TRUE(answer.ok()) << answer.error().message;
    EXPECT_EQ(answer.value()["invoice_code"], c.kept) << c.id;
    EXPECT_EQ(codeOf(c.id), c.kept) << c.id;
  }
  // A payload without invoiceCode takes the server's code, here the fifth number, 1007. The four
  // invoices before it took 24 pieces net each, 96 of the 100, so this one is accepted although it
  // ships more than the count has left.
  auto unstated = apply(driver(), "mc-none", "invoice", "inv-none", invoice("inv-none"));
  ASSERT_TRUE(unstated.ok());
  EXPECT_EQ(codeOf("inv-none"), "DER-1007");
}

TEST_F(ApplyMutation, AnInvoiceTakesEffectOnceHoweverOftenItIsSent) {
  auto first = apply(driver(), "m1", "invoice", "inv1", invoice("inv1"));
  ASSERT_TRUE(first.ok()) << first.error().message;
  EXPECT_EQ(first.value()["invoice_number"], 1003);  // the fixture holds 1001 and 1002
  EXPECT_EQ(first.value()["already_processed"], false);

  // The same mutation id again is answered from the first run, with the number it gave then.
  auto again = apply(driver(), "m1", "invoice", "inv1", invoice("inv1"));
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.value()["already_processed"], true);
  EXPECT_EQ(again.value()["invoice_number"], 1003);
  // A new mutation id gets past the replay check, so here it is the invoice id that must be
  // recognised.
  auto resent = apply(driver(), "m2", "invoice", "inv1", invoice("inv1"));
  ASSERT_TRUE(resent.ok());
  EXPECT_EQ(resent.value()["invoice_number"], 1003);

  // After three sends the effect is that of one: 920 net less 300 paid is 620.
  EXPECT_EQ(number("SELECT balance_minor FROM customers WHERE id = 'a-shop1'"), 620);
  // 100 - 24 sold - 1 bonus + 1 sellable return = 76. The damaged piece does not go back into
  // stock; it is counted in quarantine by the next check.
  EXPECT_EQ(number("SELECT warehouse_base_pieces FROM products WHERE id = 'a-active'"), 76);
  EXPECT_EQ(number("SELECT COUNT(*) FROM damaged_quarantine WHERE invoice_id = 'inv1'"), 1);
  // An invoice also counts as the visit to that shop on its business date, and the resends must
  // not add a second one.
  EXPECT_EQ(number("SELECT COUNT(*) FROM route_visits WHERE invoice_id = 'inv1'"
                   " AND outcome = 'invoiced' AND date_str = '2026-01-01'"),
            1);
  // The manager is told once as well, not once per send.
  EXPECT_EQ(number("SELECT COUNT(*) FROM notifications WHERE kind = 'new_invoice'"
                   " AND recipient_user_id = 'a-manager'"),
            1);
  expectInvariantsHold();

  // Neither the replay nor the resend used up a number, so the next new invoice gets 1004.
  auto next = apply(driver(), "m3", "invoice", "inv2", invoice("inv2"));
  ASSERT_TRUE(next.ok());
  EXPECT_EQ(next.value()["invoice_number"], 1004);
  expectInvariantsHold();
}

TEST_F(ApplyMutation, VouchersLowerTheBalanceAndHeadOfficeOnesFillTheTreasury) {
  // No debt is needed first: the balance starts at 0 and goes to -250, a credit for the customer.
  ASSERT_TRUE(apply(driver(), "v1", "driver_voucher", "dv1",
                    {{"customerId", "a-shop1"}, {"currency", "SYP"}, {"amountMinor", 250}})
                  .ok());
  ASSERT_TRUE(apply(manager(), "v2", "voucher", "hv1",
                    {{"customerId", "a-shop2"}, {"currency", "SYP"}, {"amountMinor", 400}})
                  .ok());
  // Repeats v2 exactly. Applied twice, it would leave -800 on the customer and 800 in the
  // treasury.
  ASSERT_TRUE(apply(manager(), "v2", "voucher", "hv1",
                    {{"customerId", "a-shop2"}, {"currency", "SYP"}, {"amountMinor", 400}})
                  .ok());
  EXPECT_EQ(number("SELECT balance_minor FROM customers WHERE id = 'a-shop1'"), -250);
  EXPECT_EQ(number("SELECT balance_minor FROM customers WHERE id = 'a-shop2'"), -400);
  // The treasury holds the head-office 400 and not 650, because a driver's voucher leaves the
  // money with the driver until a settlement brings it in.
  EXPECT_EQ(number("SELECT syp_treasury FROM companies WHERE id = 'a'"), 400);
  expectInvariantsHold();
}

TEST_F(ApplyMutation, CustomersGetTheirOpeningBalanceAndKeepTheirCurrencyWhileOwing) {
  ASSERT_TRUE(apply(driver(), "c1", "customer", "new-shop",
                    {{"name", "New shop"}, {"currency", "USD"}, {"openingBalanceMinor", 1500}})
                  .ok());
  EXPECT_EQ(number("SELECT balance_minor FROM customers WHERE id = 'new-shop'"), 1500);
  // The payload names no driver; the customer is assigned to the one who added it.
  EXPECT_EQ(number("SELECT assigned_driver_id = 'a-driver' FROM customers WHERE id = 'new-shop'"),
            1);
  // The 1500 still owed is in USD, so the currency cannot change under it, not even for a manager.
  // The payload holds just the currency, which leaves the lock as the reason for refusal.
  auto locked = apply(manager(), "c2", "customer", "new-shop", {{"currency", "SYP"}});
  ASSERT_FALSE(locked.ok());
  EXPECT_EQ(report(locked.error()).code, "CURRENCY_LOCKED_WITH_BALANCE");
  // The driver may set this position because the customer was assigned to them when it was created
  // above.
  ASSERT_TRUE(apply(driver(), "g1", "update_customer_gps", "new-shop",
                    {{"lat", 33.5}, {"lng", 36.3}, {"area", "Mezzeh"}})
                  .ok());
  EXPECT_EQ(number("SELECT area = 'Mezzeh' AND lat = 33.5 FROM customers WHERE id = 'new-shop'"),
            1);
  expectInvariantsHold();
}

// One request that must be refused, with the error code it must give. Every case should be wrong
// in one respect alone, or the code would not show which check refused it.
struct RejectionCase {
  const char* name;
  const char* code;
  std::function<void(store::Database&)> prepare;  // changes to the database before the call
  // Chooses the principal of company a that sends the request: the manager if true, the driver
  // otherwise.
  bool byManager;
  const char* kind;
  const char* entityId;
  // A function, so the payload is built when the case runs and no case can alter the payload of
  // another.
  std::function<json()> payload;
};

// Adds the shared checks to the ApplyMutation fixture without putting them in reach of its other
// tests.
class Rejections : public ApplyMutation {
 protected:
  // Expects the seeded state: no invoice 'inv', no recorded mutation, balances that sum to 0 and
  // 100 pieces in stock. A prepare step may change rights, but not these figures.
  void expectRejected(const RejectionCase& c) {
    c.prepare(db);
    auto answer =
        apply(c.byManager ? manager() : driver(), "rejected", c.kind, c.entityId, c.payload());
    ASSERT_FALSE(answer.ok()) << c.name;
    EXPECT_EQ(report(answer.error()).code, c.code) << c.name << ": " << answer.error().message;
    // Refusals share status 400, FORBIDDEN and the not-found codes included; the code alone tells
    // them apart.
    EXPECT_EQ(report(answer.error()).status, 400) << c.name;
    // A refused mutation leaves no record of its id, so sending the id again is not answered as a
    // replay.
    EXPECT_EQ(number("SELECT COUNT(*) FROM applied_mutations"), 0) << c.name;
    EXPECT_EQ(number("SELECT COUNT(*) FROM invoices WHERE id = 'inv'"), 0) << c.name;
    // Sums over the customers of both companies, so a balance moved in the wrong company shows
    // here too.
    EXPECT_EQ(number("SELECT SUM(balance_minor) FROM customers"), 0) << c.name;
    EXPECT_EQ(number("SELECT warehouse_base_pieces FROM products WHERE id = 'a-active'"), 100)
        << c.name;
  }
};

// Takes the base by value, so the change is made to a copy and the result can be returned straight
// from a case's lambda.
json with(json base, const std::function<void(json&)>& change) {
  change(base);
  return base;
}

TEST_F(Rejections, EveryRefusalKeepsTheDatabaseAsItWas) {
  const auto nothing = [](store::Database&) {};
  // Raises the carton price from 500 to 560, which is 12 percent, and carries it through the
  // totals: 2 x 560 = 1120, less 80 returned = 1040. As the sums agree, the price itself must be
  // what is refused. One case sends it without the right to override, another with the right but a
  // cap of 10 percent, which ends at 550.
  const auto overridden = [](json& p) {
    p["lines"][0]["soldUnitPriceMinor"] = 560;
    p["lines"][0]["lineTotalMinor"] = 1120;
    p["lines"][0]["isPriceOverridden"] = true;
    p["grossSalesMinor"] = 1120;
    p["netTotalMinor"] = 1040;
  };
  // The manager sends the foreign customer's case because a driver is refused any customer not
  // assigned to them, which would hide the company check. The totals case states 1000 where 1000 -
  // 80 gives 920, and the stock claim states 2 pieces for two cartons of 12, which are 24.
  const std::vector<RejectionCase> cases = {
      {"currency", "CURRENCY_MISMATCH", nothing, false, "invoice", "inv",
       [] { return with(invoice("inv"), [](json& p) { p["currency"] = "USD"; }); }},
      {"override without right", "UNAUTHORIZED_PRICE_OVERRIDE", nothing, false, "invoice", "inv",
       [&] { return with(invoice("inv"), overridden); }},
      {"override beyond cap", "PRICE_OVERRIDE_LIMIT_EXCEEDED",
       [](store::Database& t) {
         // Grants the right itself, so that the cap is the one limit left to break.
         testing::execute(t,
                          "UPDATE user_profiles SET can_override_price = 1,"
                          " max_override_percent = 10 WHERE id = 'a-driver'");
       },
       false, "invoice", "inv", [&] { return with(invoice("inv"), overridden); }},
      {"another driver's customer", "CUSTOMER_NOT_FOUND", nothing, false, "invoice", "inv",
       [] { return with(invoice("inv"), [](json& p) { p["customerId"] = "a-shop2"; }); }},
      {"another company's customer", "CUSTOMER_NOT_FOUND", nothing, true, "invoice", "inv",
       [] { return with(invoice("inv"), [](json& p) { p["customerId"] = "b-shop1"; }); }},
      {"another company's product", "PRODUCT_NOT_FOUND", nothing, false, "invoice", "inv",
       [] {
         // The product exists, but in company b; the answer is the same not-found code an unknown
         // id would suggest.
         return with(invoice("inv"), [](json& p) { p["lines"][0]["productId"] = "b-active"; });
       }},
      {"totals", "VALIDATION_ERROR", nothing, false, "invoice", "inv",
       [] { return with(invoice("inv"), [](json& p) { p["netTotalMinor"] = 1000; }); }},
      {"stock claim", "VALIDATION_ERROR", nothing, false, "invoice", "inv",
       [] { return with(invoice("inv"), [](json& p) { p["lines"][0]["basePieces"] = 2; }); }},
      {"missing customer", "INVALID_MUTATION_FIELDS", nothing, false, "invoice", "inv",
       [] { return with(invoice("inv"), [](json& p) { p.erase("customerId"); }); }},
      {"voucher of 0", "INVALID_VOUCHER_AMOUNT", nothing, false, "driver_voucher", "dv",
       [] {
         return json{{"customerId", "a-shop1"}, {"currency", "SYP"}, {"amountMinor", 0}};
       }},
      {"driver's head-office voucher", "FORBIDDEN", nothing, false, "voucher", "hv",
       [] {
         // Amount, currency and customer would do for a driver's own voucher; the kind is what the
         // driver may not send.
         return json{{"customerId", "a-shop1"}, {"currency", "SYP"}, {"amountMinor", 5}};
       }},
      {"position 0,0", "INVALID_COORDINATES", nothing, false, "update_customer_gps", "a-shop1",
       [] {
         // Both values lie within the range of coordinates, yet 0,0 is refused as a position.
         return json{{"lat", 0}, {"lng", 0}};
       }},
      {"position off the map", "INVALID_COORDINATES", nothing, false, "update_customer_gps",
       "a-shop1",
       [] {
         // Latitude ends at 90, so 91 fails while the longitude of 10 is valid.
         return json{{"lat", 91}, {"lng", 10}};
       }},
      {"gps without right", "FORBIDDEN",
       [](store::Database& t) {
         // The driver has this right in the seeded data, so it is taken away first; the
         // coordinates in the payload are valid.
         testing::execute(t,
                          "UPDATE user_profiles SET can_update_shop_gps = 0 WHERE id = 'a-driver'");
       },
       false, "update_customer_gps", "a-shop1",
       [] {
         return json{{"lat", 33}, {"lng", 36}};
       }},
      {"customer without right", "FORBIDDEN",
       [](store::Database& t) {
         testing::execute(t,
                          "UPDATE user_profiles SET can_add_customers = 0 WHERE id = 'a-driver'");
       },
       false, "customer", "shop-x",
       [] {
         return json{{"name", "X"}, {"currency", "SYP"}};
       }},
      {"unknown kind", "UNSUPPORTED_ENTITY_TYPE", nothing, false, "teleport", "x",
       [] { return json::object(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Reuses one fixture object for all cases by repeating its life cycle. The new database must
    // be in place before SetUp fills it, and without it the rights changed by one prepare step
    // would carry into the next case.
    TearDown();
    db = testing::memoryDatabase();
    SetUp();
    expectRejected(c);
  }
}

TEST_F(ApplyMutation, AMutationIdOfAnotherCompanyIsNotAnswered) {
  ASSERT_TRUE(apply(driver(), "shared-id", "driver_voucher", "dv1",
                    {{"customerId", "a-shop1"}, {"currency", "SYP"}, {"amountMinor", 5}})
                  .ok());
  // Valid principal of company b who reuses the mutation id of company a. The payload names b's
  // own customer, and the request must be refused instead of receiving the answer stored for a.
  auth::Principal other{b.driverId, b.id, "driver", "s3", true};
  auto answer = apply(other, "shared-id", "driver_voucher", "dv1",
                      {{"customerId", "b-shop1"}, {"currency", "SYP"}, {"amountMinor", 5}});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(report(answer.error()).code, "FORBIDDEN");
  EXPECT_EQ(number("SELECT balance_minor FROM customers WHERE id = 'b-shop1'"), 0);
}

TEST_F(ApplyMutation, AnInactiveAccountAppliesNothing) {
  // Changes a copy of the principal; the user's row in the database is left as it was.
  auto inactive = driver();
  inactive.isActive = false;
  auto answer = apply(inactive, "m1", "invoice", "inv1", invoice("inv1"));
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(report(answer.error()).code, "FORBIDDEN");
}

TEST_F(ApplyMutation, ASettlementsCashEntersTheTreasuryOnceAndOnlyTheNewestCounts) {
  // Hands over 900 of an expected 1000. Approval must book what was handed, so the treasury checks
  // below look for 900.
  const json handed = {{"dateStr", "2026-01-01"},
                       {"expectedSyp", 1000},
                       {"handedSyp", 900},
                       {"handedUsdCents", 250}};
  ASSERT_TRUE(apply(driver(), "s1", "submit_settlement", "set1", handed).ok());
  ASSERT_TRUE(apply(manager(), "d1", "dispute_settlement", "set1",
                    {{"settlementId", "set1"}, {"reason", "short"}})
                  .ok());
  // Uses the shorter kind name, which does the same as submit_settlement. A new settlement for the
  // same day replaces the disputed one, which becomes superseded.
  ASSERT_TRUE(apply(driver(), "s2", "settlement", "set2", handed).ok());
  EXPECT_EQ(number("SELECT status = 'superseded' FROM driver_settlements WHERE id = 'set1'"), 1);
  // A settlement that was replaced can no longer be approved, or the cash of both would be booked.
  auto stale = apply(manager(), "a0", "approve_settlement", "set1", {{"settlementId", "set1"}});
  ASSERT_FALSE(stale.ok());
  EXPECT_EQ(report(stale.error()).code, "VALIDATION_ERROR");

  ASSERT_TRUE(
      apply(manager(), "a1", "approve_settlement", "set2", {{"settlementId", "set2"}}).ok());
  // The new mutation id a2 rules out a replay, so it is the settlement's own status that stops a
  // second booking. The answer is a success with already_approved, not an error.
  auto twice = apply(manager(), "a2", "approve_settlement", "set2", {{"settlementId", "set2"}});
  ASSERT_TRUE(twice.ok());
  EXPECT_EQ(twice.value()["already_approved"], true);
  EXPECT_EQ(number("SELECT syp_treasury FROM companies WHERE id = 'a'"), 900);
  EXPECT_EQ(number("SELECT usd_treasury_cents FROM companies WHERE id = 'a'"), 250);
  auto missing = apply(manager(), "a3", "approve_settlement", "nope", {{"settlementId", "nope"}});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(report(missing.error()).code, "SETTLEMENT_NOT_FOUND");
  expectInvariantsHold();
}

// A second settlement for the same day replaces a disputed one, as the test above shows, but is
// added beside one that is pending or approved.
TEST_F(ApplyMutation, MoneyTakenAfterAHandoverGoesInASupplementarySettlement) {
  const json first = {{"dateStr", "2026-01-01"}, {"expectedSyp", 1000}, {"handedSyp", 1000}};
  const json rest = {{"dateStr", "2026-01-01"}, {"expectedSyp", 300}, {"handedSyp", 300}};
  ASSERT_TRUE(apply(driver(), "s1", "submit_settlement", "set1", first).ok());
  // Submitted while the first one waits: both stand.
  ASSERT_TRUE(apply(driver(), "s2", "submit_settlement", "set2", rest).ok());
  // Two rows pending means the second submission did not supersede the first.
  EXPECT_EQ(number("SELECT COUNT(*) FROM driver_settlements WHERE status = 'pending_manager'"), 2);
  ASSERT_TRUE(
      apply(manager(), "a1", "approve_settlement", "set1", {{"settlementId", "set1"}}).ok());
  ASSERT_TRUE(
      apply(manager(), "a2", "approve_settlement", "set2", {{"settlementId", "set2"}}).ok());
  // And after the day was approved, a later one still finds its way.
  ASSERT_TRUE(apply(driver(), "s3", "submit_settlement", "set3", rest).ok());
  ASSERT_TRUE(
      apply(manager(), "a3", "approve_settlement", "set3", {{"settlementId", "set3"}}).ok());
  // 1000 + 300 + 300 = 1600: all three settlements of the day are booked.
  EXPECT_EQ(number("SELECT syp_treasury FROM companies WHERE id = 'a'"), 1600);
  expectInvariantsHold();
}

TEST_F(ApplyMutation, ManagersOnlyKindsRefuseDrivers) {
  // The payload is empty and the id unknown, so FORBIDDEN comes back just when the role is checked
  // before the fields and the rows. A new managers-only kind belongs in this list.
  for (const char* kind :
       {"voucher", "review_shop_request", "weekly_route_day", "product_group", "product",
        "adjust_product_stock", "company_exchange_rate", "company_header", "driver_permissions",
        "approve_settlement", "dispute_settlement", "resolve_damaged_quarantine"}) {
    auto answer = apply(driver(), std::string("m-") + kind, kind, "x", json::object());
    ASSERT_FALSE(answer.ok()) << kind;
    EXPECT_EQ(report(answer.error()).code, "FORBIDDEN") << kind;
  }
}

TEST_F(ApplyMutation, CountedStockStartsTheLedgerAfresh) {
  // Takes the stock from 100 to 76 first, so the count below has an earlier movement to override.
  ASSERT_TRUE(apply(driver(), "m1", "invoice", "inv1", invoice("inv1")).ok());
  ASSERT_TRUE(
      apply(manager(), "c1", "adjust_product_stock", "a-active", {{"warehouseBasePieces", 40}})
          .ok());
  // The count is absolute: 40 is the new stock, not a change to the 76.
  EXPECT_EQ(number("SELECT warehouse_base_pieces FROM products WHERE id = 'a-active'"), 40);
  ASSERT_TRUE(apply(manager(), "p1", "product", "new-product",
                    {{"name", "New"}, {"groupId", "a-group"}, {"warehouseBasePieces", 12}})
                  .ok());
  // A product that did not exist takes its stated stock without adjustStock.
  EXPECT_EQ(number("SELECT warehouse_base_pieces FROM products WHERE id = 'new-product'"), 12);
  // Without adjustStock an edit keeps the stock.
  ASSERT_TRUE(apply(manager(), "p2", "product", "new-product",
                    {{"name", "Renamed"}, {"warehouseBasePieces", 99}})
                  .ok());
  EXPECT_EQ(number("SELECT warehouse_base_pieces FROM products WHERE id = 'new-product'"), 12);
  // The group exists in company b and is reported as not found.
  auto noGroup = apply(manager(), "p3", "product", "p-x", {{"name", "X"}, {"groupId", "b-group"}});
  ASSERT_FALSE(noGroup.ok());
  EXPECT_EQ(report(noGroup.error()).code, "GROUP_NOT_FOUND");
  expectInvariantsHold();
}

TEST_F(ApplyMutation, AnApprovedShopRequestBecomesACustomerOnTheDriversDay) {
  ASSERT_TRUE(apply(driver(), "r1", "shop_request", "req1",
                    {{"name", "Corner"},
                     {"area", "Old town"},
                     {"currency", "SYP"},
                     {"lat", 33.5},
                     {"lng", 36.3}})
                  .ok());
  EXPECT_EQ(number("SELECT COUNT(*) FROM notifications WHERE kind = 'shop_request'"), 1);
  // Approval does three things at once: it creates the customer under the given id, assigns the
  // driver and puts the shop on that driver's route for the weekday.
  ASSERT_TRUE(apply(manager(), "r2", "review_shop_request", "req1",
                    {{"decision", "approved"},
                     {"approvedCustomerId", "corner"},
                     {"assignDriverId", a.driverId},
                     {"weekday", 2},
                     {"name", "Corner"},
                     {"currency", "SYP"}})
                  .ok());
  EXPECT_EQ(number("SELECT COUNT(*) FROM customers WHERE id = 'corner'"
                   " AND assigned_driver_id = 'a-driver'"),
            1);
  EXPECT_EQ(number("SELECT COUNT(*) FROM route_plan_stops WHERE customer_id = 'corner'"
                   " AND weekday = 2"),
            1);
  // Sends the whole list of stops for the day. It replaces what was there, so the stop added by
  // the approval disappears, as the last check shows.
  ASSERT_TRUE(apply(manager(), "w1", "weekly_route_day", a.driverId,
                    {{"driverId", a.driverId},
                     {"weekday", 2},
                     {"stops", {{{"id", "st1"}, {"customerId", "a-shop1"}, {"position", 0}}}}})
                  .ok());
  EXPECT_EQ(number("SELECT COUNT(*) FROM route_plan_stops WHERE driver_id = 'a-driver'"
                   " AND weekday = 2 AND customer_id = 'a-shop1'"),
            1);
  EXPECT_EQ(number("SELECT COUNT(*) FROM route_plan_stops WHERE customer_id = 'corner'"), 0);
}

TEST_F(ApplyMutation, CompanySettingsAndPermissionsChangeOnlyTheirFields) {
  ASSERT_TRUE(
      apply(manager(), "e1", "company_exchange_rate", a.id, {{"activeExchangeRate", 12000}}).ok());
  ASSERT_TRUE(apply(manager(), "h1", "company_header", a.id, {{"name", "Renamed"}}).ok());
  // Reads both fields from one row, so it also shows that renaming the company did not reset the
  // rate set just before.
  EXPECT_EQ(number("SELECT active_exchange_rate = 12000 AND name = 'Renamed' FROM companies"
                   " WHERE id = 'a'"),
            1);
  // The entity id is company b, so the manager of a is refused.
  auto other = apply(manager(), "e2", "company_exchange_rate", b.id, {{"activeExchangeRate", 1}});
  ASSERT_FALSE(other.ok());
  EXPECT_EQ(report(other.error()).code, "FORBIDDEN");
  ASSERT_TRUE(
      apply(manager(), "dp1", "driver_permissions", a.driverId,
            {{"driverId", a.driverId}, {"canOverridePrice", true}, {"maxOverridePercent", 5}})
          .ok());
  EXPECT_EQ(number("SELECT can_override_price FROM user_profiles WHERE id = 'a-driver'"), 1);
  // A driver of another company is answered as not found, unlike the foreign company above, which
  // is FORBIDDEN.
  auto foreign = apply(manager(), "dp2", "driver_permissions", b.driverId,
                       {{"driverId", b.driverId}, {"isActive", false}});
  ASSERT_FALSE(foreign.ok());
  EXPECT_EQ(report(foreign.error()).code, "DRIVER_NOT_FOUND");
}

}  // namespace
}  // namespace zelvora::backend::mutations
