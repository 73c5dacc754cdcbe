/*
 * Builds one demo company from fixed inputs and checks it in memory, without a database. The
 * fixture's constructor generates the company and files its rows by table name, and the tests read
 * them back through rows(). They check counts, driver rights, map bounds and routes, then
 * recompute invoice totals and balances from the detail rows. Because ids, passwords, time and
 * seed are all fixed here, a failing value can be reproduced.
 */
#include "backend/seed/demo_company.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace zelvora::backend::seed {
namespace {

using nlohmann::json;

class DemoCompanyTest : public ::testing::Test {
 protected:
  DemoCompanyTest() {
    DemoInputs inputs;
    inputs.ordinal = 2;
    inputs.nowMs = 1'740'868'200'000;  // Saturday 2025-03-02 01:30 in UTC+3
    // Ids count up from a fixture member, so they are unique within the company and rows can be
    // joined on them. The member initialisers have already run here, so the first id is "id-1".
    inputs.newId = [this] { return "id-" + std::to_string(++ids_); };
    inputs.newPassword = [] { return std::string("pw"); };
    inputs.seed = 7;
    demo_ = makeDemoCompany(inputs);
    for (const auto& [table, row] : demo_.rows) tables_[table].push_back(row);
  }

  // Not const, because operator[] adds an empty vector for an unknown table. A misspelt name
  // therefore reads as an empty table instead of throwing, which is why loops over rows() are
  // paired with a size or non-empty check where it matters.
  const std::vector<json>& rows(const std::string& table) { return tables_[table]; }

  int ids_ = 0;
  DemoCompany demo_;
  std::map<std::string, std::vector<json>> tables_;
};

TEST_F(DemoCompanyTest, HasOneManagerAndThreeDifferentDrivers) {
  ASSERT_EQ(demo_.accounts.size(), 4U);
  EXPECT_EQ(demo_.accounts[0].role, "manager");
  EXPECT_EQ(demo_.accounts[0].username, "manager2");
  std::set<std::string> rights;
  for (const auto& profile : rows("user_profiles")) {
    if (profile["role"] != "driver") continue;
    // The four flags are joined into one text per driver. If two drivers had the same combination,
    // the set would hold 2 entries instead of 3.
    rights.insert(profile["can_override_price"].dump() + profile["can_add_customers"].dump() +
                  profile["can_update_shop_gps"].dump() + profile["can_collect_debt_only"].dump());
  }
  EXPECT_EQ(rights.size(), 3U);
  EXPECT_EQ(demoUsernames(2),
            (std::vector<std::string>{"manager2", "driver2a", "driver2b", "driver2c"}));
}

TEST_F(DemoCompanyTest, HasTheCatalogue) {
  EXPECT_EQ(rows("companies").at(0)["active_exchange_rate"], 11500);
  EXPECT_EQ(rows("product_groups").size(), 6U);
  const auto& products = rows("products");
  EXPECT_EQ(products.size(), 60U);
  std::set<std::string> modes;
  std::set<std::string> currencies;
  for (const auto& product : products) {
    modes.insert(product["sale_mode"]);
    currencies.insert(product["base_currency"]);
    // Stock sits in a different column depending on how the product is sold, so the check picks
    // the column by sale mode.
    if (product["sale_mode"] == "weight") {
      EXPECT_GT(product["warehouse_weight_milli"].get<int>(), 0);
    } else {
      EXPECT_GT(product["warehouse_base_pieces"].get<int>(), 0);
    }
  }
  EXPECT_EQ(modes, (std::set<std::string>{"unit", "weight"}));
  EXPECT_EQ(currencies, (std::set<std::string>{"SYP", "USD"}));
}

TEST_F(DemoCompanyTest, PlacesShopsInTheRegionWithAWeeklyRoute) {
  const auto& customers = rows("customers");
  ASSERT_EQ(customers.size(), 80U);
  std::map<std::string, int> perDriver;
  std::map<std::string, std::string> dayOf;
  for (const auto& customer : customers) {
    EXPECT_GT(customer["lat"].get<double>(), 32.2);
    EXPECT_LT(customer["lat"].get<double>(), 33.1);
    EXPECT_GT(customer["lng"].get<double>(), 36.2);
    EXPECT_LT(customer["lng"].get<double>(), 37.4);
    perDriver[customer["assigned_driver_id"]] += 1;
    // Shops without visit days get no entry, so dayOf.at() below throws, and the test fails, if a
    // stop names such a shop.
    if (!customer["visit_days"].empty()) dayOf[customer["id"]] = customer["visit_days"][0];
  }
  // Shops without a driver are counted under the empty key. That makes four keys for three
  // drivers, and leaves 80 - 8 = 72 assigned shops, which matches the number of stops.
  EXPECT_EQ(perDriver[""], 8);
  EXPECT_EQ(perDriver.size(), 4U);
  // Weekday numbers start on Saturday: 0 is "sat" and 6 is "fri".
  const char* keys[] = {"sat", "sun", "mon", "tue", "wed", "thu", "fri"};
  EXPECT_EQ(rows("route_plan_stops").size(), 72U);
  for (const auto& stop : rows("route_plan_stops")) {
    EXPECT_EQ(dayOf.at(stop["customer_id"]), keys[stop["weekday"].get<int>()]);
  }
}

TEST_F(DemoCompanyTest, PlansStopsForEveryDriverOnEveryWeekday) {
  // A set ignores repeats, so this asks for at least one stop per driver and weekday, however many
  // there are.
  std::map<std::string, std::set<int>> days;
  for (const auto& stop : rows("route_plan_stops")) {
    days[stop["driver_id"]].insert(stop["weekday"].get<int>());
  }
  ASSERT_EQ(days.size(), 3U);
  for (const auto& [driver, weekdays] : days) {
    EXPECT_EQ(weekdays, (std::set<int>{0, 1, 2, 3, 4, 5, 6})) << driver;
  }
}

TEST_F(DemoCompanyTest, KeepsBalancesAndInvoiceTotalsConsistent) {
  std::map<std::string, std::int64_t> lineTotals;
  for (const auto& line : rows("invoice_lines"))
    lineTotals[line["invoice_id"]] += line["line_total_minor"].get<std::int64_t>();
  std::map<std::string, std::int64_t> returnTotals;
  for (const auto& line : rows("invoice_returns"))
    returnTotals[line["invoice_id"]] += line["line_total_minor"].get<std::int64_t>();
  std::map<std::string, std::int64_t> movement;
  std::set<int> numbers;
  ASSERT_FALSE(rows("invoices").empty());
  for (const auto& invoice : rows("invoices")) {
    const std::string id = invoice["id"];
    EXPECT_EQ(invoice["gross_sales_minor"].get<std::int64_t>(), lineTotals[id]);
    EXPECT_EQ(invoice["returns_total_minor"].get<std::int64_t>(), returnTotals[id]);
    const auto net = invoice["net_total_minor"].get<std::int64_t>();
    EXPECT_EQ(net, lineTotals[id] - returnTotals[id]);
    // With 1000 owed before, a net of 500 and 300 paid, the new balance must be 1200.
    EXPECT_EQ(invoice["new_balance_due_minor"].get<std::int64_t>(),
              invoice["previous_balance_minor"].get<std::int64_t>() + net -
                  invoice["paid_minor"].get<std::int64_t>());
    EXPECT_NE(invoice["business_date"], "2025-03-02");  // history only, no sale today
    // What an invoice leaves unpaid is added to the shop's debt; a payment above the net lowers
    // it.
    movement[invoice["customer_id"]] += net - invoice["paid_minor"].get<std::int64_t>();
    numbers.insert(invoice["invoice_number"].get<int>());
  }
  // The set is ordered, so its first element is the lowest number. Comparing sizes then proves
  // that no number is used twice, but gaps would pass.
  EXPECT_EQ(*numbers.begin(), 1001);
  EXPECT_EQ(numbers.size(), rows("invoices").size());
  for (const auto& customer : rows("customers")) {
    // A shop without invoices gets a movement of 0 from operator[], so its balance must equal its
    // opening balance.
    EXPECT_EQ(customer["balance_minor"].get<std::int64_t>(),
              customer["opening_balance_minor"].get<std::int64_t>() + movement[customer["id"]])
        << customer["id"];
  }
  EXPECT_EQ(rows("route_visits").size(), rows("invoices").size());
}

}  // namespace
}  // namespace zelvora::backend::seed
