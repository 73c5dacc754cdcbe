/*
 * Sends whole invoices through applyOutboxMutation and reads the database afterwards, so the price
 * check is tested together with the override right, the cap and the notifications. SetUp seeds
 * dated prices and rates, sell turns a Sale into an outbox entry, and stored reads back a single
 * cell. The one test walks a table of cases over a shared database, which is why every case needs
 * its own invoice id. Seeded dates count back from kNow, which is also handed over as the current
 * time.
 */
#include "backend/mutations/stated_prices.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "backend/core/fault.h"
#include "backend/core/instant.h"
#include "backend/mutations/apply_mutation.h"
#include "backend/testing/test_database.h"

namespace zelvora::backend::mutations {
namespace {

using nlohmann::json;

// Fixed, so the distances between the seeded history, the sale and the window stay the same on
// whatever day the test runs.
constexpr std::int64_t kNow = 1767225600000;  // 2026-01-01T00:00:00Z
constexpr std::int64_t kDay = std::int64_t{24} * 60 * 60 * 1000;

// Uses the same formatInstant as the price check does for its window bounds, so seeded dates and
// bounds are written alike.
std::string daysAgo(std::int64_t days) { return formatInstant(kNow - days * kDay); }

// A product whose carton of 12 cost 50,000 until 30 days ago, 100,000 until 3 days ago and
// 109,500 since; a dollar product at 10.00 a carton; the pound at 11,500 until 2 days ago and
// 13,000 since. One driver may not override prices, the other by up to 10 %.
class StatedPrices : public ::testing::Test {
 protected:
  // The company comes first, because the SQL updates and refers to rows such as a-active and
  // a-driver2. Both histories are emptied before the inserts, since any other row in them could
  // count as a further official price or rate.
  void SetUp() override {
    testing::addCompany(db, "a");
    // The dates straddle the 14-day window. For a sale made now it opens 14 days back, when
    // 100,000 still stood, so 100,000 and 109,500 both qualify. A sale dated 60 days back is
    // clamped to 14 days ago and its window opens 28 days back; 50,000 ended 30 days ago and stays
    // out even then.
    const std::string sql =
        "UPDATE products SET carton_price_minor = 109500, pieces_per_carton = 12"
        " WHERE id = 'a-active';"
        "INSERT INTO products (id, company_id, group_id, name, base_currency, carton_price_minor,"
        " pieces_per_carton) VALUES ('a-dollar', 'a', 'a-group', 'Dollar', 'USD', 1000, 24);"
        "INSERT INTO customers (id, company_id, name, currency, assigned_driver_id) VALUES"
        " ('a-shop1-usd', 'a', 'Dollar shop', 'USD', 'a-driver');"
        "UPDATE user_profiles SET can_override_price = 1, max_override_percent = 10"
        " WHERE id = 'a-driver2';"
        "DELETE FROM product_prices; DELETE FROM exchange_rates;"
        "INSERT INTO product_prices (company_id, product_id, valid_from, base_currency,"
        " pieces_per_carton, carton_price_minor, piece_price_mode, price_per_kg_minor) VALUES"
        " ('a', 'a-active', '" +
        daysAgo(60) + "', 'SYP', 12, 50000, 'auto', 0), ('a', 'a-active', '" + daysAgo(30) +
        "', 'SYP', 12, 100000, 'auto', 0), ('a', 'a-active', '" + daysAgo(3) +
        "', 'SYP', 12, 109500, 'auto', 0), ('a', 'a-dollar', '" + daysAgo(90) +
        "', 'USD', 24, 1000, 'auto', 0);"
        "INSERT INTO exchange_rates (company_id, valid_from, rate) VALUES ('a', '" +
        daysAgo(90) + "', 11500), ('a', '" + daysAgo(2) + "', 13000);";
    testing::execute(db, sql);
  }

  // The defaults make one carton sold by the driver without the override right. Cases name only
  // what differs, and designated initializers must follow the order of these fields.
  struct Sale {
    std::string seller = "a-driver";
    std::string product = "a-active";
    std::string unit = "carton";
    std::int64_t official = 0;
    std::int64_t sold = 0;
    std::optional<std::int64_t> returnedAt = std::nullopt;  // one piece back, at this price
    std::optional<std::string> madeAt = std::nullopt;
    std::string shop = "a-shop1";
    std::string currency = "SYP";
  };

  // Gives back the result of applying the entry, so a refusal arrives as an error to inspect. The
  // line, return and mutation ids all derive from id, so it must be new for each call.
  Result<json> sell(const std::string& id, const Sale& sale) {
    json line = {{"id", id + "-l"},
                 {"productId", sale.product},
                 {"unit", sale.unit},
                 {"piecesPerCarton", 12},
                 {"quantity", 1},
                 {"basePieces", sale.unit == "carton" ? 12 : 1},
                 {"officialUnitPriceMinor", sale.official},
                 {"soldUnitPriceMinor", sale.sold},
                 // Whatever a device says of an override, the server judges it.
                 {"isPriceOverridden", false}};
    // The stated rate stays 11,500 in every case. The check falls back on it only when the company
    // has no rate history, so accepting 130,000 for the dollar carton (1,000 x 13,000 / 100) shows
    // that the seeded rates are used.
    json payload = {{"id", id},
                    {"customerId", sale.shop},
                    {"currency", sale.currency},
                    {"exchangeRateAtSale", 11500},
                    {"lines", json::array({line})},
                    {"returns", json::array()}};
    // The return is a piece even when the sale is a carton, so it is held against piece prices:
    // 109,500 / 12 = 9,125.
    if (sale.returnedAt) {
      payload["returns"].push_back({{"id", id + "-r"},
                                    {"productId", sale.product},
                                    {"unit", "piece"},
                                    {"quantity", 1},
                                    {"basePieces", 1},
                                    {"unitPriceMinor", *sale.returnedAt},
                                    {"condition", "sellable"}});
    }
    if (sale.madeAt) payload["createdAt"] = *sale.madeAt;
    // The role follows from the seller's id; any seller but a-manager acts as a driver.
    const auto role = sale.seller == "a-manager" ? "manager" : "driver";
    const auth::Principal who{sale.seller, "a", role, "s", true};
    return applyOutboxMutation(db, who,
                               {{"p_mutation_id", "m-" + id},
                                {"p_company_id", "a"},
                                {"p_entity_type", "invoice"},
                                {"p_entity_id", id},
                                {"p_payload", payload}},
                               kNow);
  }

  // Turns the first cell into text so that numbers and strings compare the same way. A failed
  // query and an empty result both give "none"; a cell that is neither integer nor text gives
  // "null".
  std::string stored(const std::string& sql) {
    auto value = db.column(sql);
    if (!value.ok() || value.value().empty()) return "none";
    const auto& cell = value.value().front();
    if (const auto* number = std::get_if<std::int64_t>(&cell)) return std::to_string(*number);
    if (const auto* text = std::get_if<std::string>(&cell)) return *text;
    return "null";
  }

  // Googletest builds a new fixture for each test, so the database is fresh per test but shared by
  // the cases within one.
  store::Database db = testing::memoryDatabase();
};

TEST_F(StatedPrices, OnlyPricesTheProductHadInTheWindowAreOfficial) {
  struct Case {
    const char* name;
    Sale sale;
    const char* refusal;  // nullptr: accepted
    // What must be stored, which may differ from what the device stated. Refused cases leave both
    // at their defaults, as the loop never reads them.
    std::int64_t official = 0;
    bool overridden = false;
  };
  // Where the stated price is 1 and the charge 105,000, the candidates are 100,000 (5,000 away)
  // and 109,500 (4,500 away). The nearer one becomes official, and the charge lies about 4.1 %
  // below it, within the 10 % cap.
  const std::vector<Case> cases = {
      {"today's price", {.official = 109500, .sold = 109500}, nullptr, 109500, false},
      {"last week's price, sold offline before the change",
       {.official = 100000, .sold = 100000},
       nullptr,
       100000,
       false},
      {"one for both, without the right (the issue's sale)",
       {.official = 1, .sold = 1},
       "UNAUTHORIZED_PRICE_OVERRIDE"},
      {"a price the product never had",
       {.official = 90000, .sold = 90000},
       "UNAUTHORIZED_PRICE_OVERRIDE"},
      {"a price replaced before the window",
       {.official = 50000, .sold = 50000},
       "UNAUTHORIZED_PRICE_OVERRIDE"},
      {"an old price with a sale stated two months back",
       {.official = 50000, .sold = 50000, .madeAt = daysAgo(60)},
       "UNAUTHORIZED_PRICE_OVERRIDE"},
      {"one for both, with a 10 % right",
       {.seller = "a-driver2", .official = 1, .sold = 1, .shop = "a-shop2"},
       "PRICE_OVERRIDE_LIMIT_EXCEEDED"},
      {"a stated price of one, charged within 10 % of today's",
       {.seller = "a-driver2", .official = 1, .sold = 105000, .shop = "a-shop2"},
       nullptr,
       109500,
       true},
      {"an honest override within 10 %",
       {.seller = "a-driver2", .official = 109500, .sold = 115000, .shop = "a-shop2"},
       nullptr,
       109500,
       true},
      {"a piece at today's derived price",
       {.unit = "piece", .official = 9125, .sold = 9125},
       nullptr,
       9125,
       false},
      {"a piece returned at today's price",
       {.official = 109500, .sold = 109500, .returnedAt = 9125},
       nullptr,
       109500,
       false},
      {"a piece returned at a price of one",
       {.official = 109500, .sold = 109500, .returnedAt = 1},
       "UNAUTHORIZED_PRICE_OVERRIDE"},
      {"a dollar carton in pounds at the old rate",
       {.product = "a-dollar", .official = 115000, .sold = 115000},
       nullptr,
       115000,
       false},
      {"a dollar carton in pounds at the new rate",
       {.product = "a-dollar", .official = 130000, .sold = 130000},
       nullptr,
       130000,
       false},
      {"a dollar carton in pounds at a rate never set",
       {.product = "a-dollar", .official = 100, .sold = 100},
       "UNAUTHORIZED_PRICE_OVERRIDE"},
      {"a dollar carton to a dollar shop",
       {.product = "a-dollar",
        .official = 1000,
        .sold = 1000,
        .shop = "a-shop1-usd",
        .currency = "USD"},
       nullptr,
       1000,
       false},
      {"a manager prices freely",
       {.seller = "a-manager", .official = 1, .sold = 1},
       nullptr,
       1,
       false},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string id = "inv-" + std::to_string(++n);
    auto answer = sell(id, c.sale);
    if (c.refusal != nullptr) {
      // ASSERT leaves the whole test, not just this case, because the next line reads an error
      // that would not exist.
      ASSERT_FALSE(answer.ok()) << c.name;
      EXPECT_EQ(report(answer.error()).code, c.refusal) << c.name << ": " << answer.error().message;
      // A refusal must also leave no invoice row behind.
      EXPECT_EQ(stored("SELECT id FROM invoices WHERE id = '" + id + "'"), "none") << c.name;
      continue;
    }
    ASSERT_TRUE(answer.ok()) << c.name << ": " << answer.error().message;
    const std::string line = " FROM invoice_lines WHERE invoice_id = '" + id + "'";
    EXPECT_EQ(stored("SELECT official_unit_price_minor" + line), std::to_string(c.official))
        << c.name;
    // The device always sends false here, so a stored 1 comes from the server's own comparison.
    EXPECT_EQ(stored("SELECT is_price_overridden" + line), c.overridden ? "1" : "0") << c.name;
    EXPECT_EQ(stored("SELECT has_price_override FROM invoices WHERE id = '" + id + "'"),
              c.overridden ? "1" : "0")
        << c.name;
    // Filtered by invoice, so notifications from earlier cases in the same database do not count.
    EXPECT_EQ(stored("SELECT count(*) FROM notifications WHERE kind = 'price_override'"
                     " AND entity_id = '" +
                     id + "'"),
              c.overridden ? "1" : "0")
        << c.name << ": the managers hear of every override";
  }
}

}  // namespace
}  // namespace zelvora::backend::mutations
