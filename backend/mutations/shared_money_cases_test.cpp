// The figures of tests/cases/money.json, which the device's money rules run too: the pure
// arithmetic, and what the invoice mutation accepts, stores and moves with it.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "backend/core/fault.h"
#include "backend/mutations/apply_mutation.h"
#include "backend/mutations/invoice_math.h"
#include "backend/testing/test_database.h"

namespace zelvora::backend::mutations {
namespace {

using nlohmann::json;

constexpr std::int64_t kNow = 1767225600000;  // 2026-01-01T00:00:00Z

// The folder comes from the build through ZV_SHARED_CASES. An unreadable file marks the test as
// failed and gives an empty object instead of stopping, while malformed JSON throws from the
// parser.
json readCases(const std::string& file) {
  std::ifstream in(std::string(ZV_SHARED_CASES) + "/" + file);
  EXPECT_TRUE(in.good()) << "cannot read " << file;
  return in.good() ? json::parse(in) : json::object();
}

// The file is parsed once, on first use, and lives until the program ends, which is why references
// into it can be handed out.
const json& moneyCases() {
  static const json cases = readCases("money.json");
  return cases;
}

// An absent or empty group is a failure, because a loop over no cases would otherwise pass without
// testing anything. The fallback array is static so that the returned reference stays valid.
const json& group(const char* name) {
  const auto& cases = moneyCases();
  static const json none = json::array();
  EXPECT_TRUE(cases.contains(name) && !cases.at(name).empty()) << "no cases of " << name;
  return cases.contains(name) ? cases.at(name) : none;
}

// A line of the table with what it leaves out filled in, as the device would send it.
json filledLine(const json& given, const std::string& id) {
  // Works on a copy, as the shared table is reused by later tests. Apart from the id, which is set
  // every time, only fields the case leaves out are filled in, so a case can still state an
  // unusual value.
  json line = given;
  line["id"] = id;
  if (!line.contains("productId")) line["productId"] = "p-tea";
  if (!line.contains("unit")) line["unit"] = "piece";
  if (!line.contains("quantity")) line["quantity"] = 1;
  if (!line.contains("piecesPerCarton")) line["piecesPerCarton"] = 1;
  // Must follow the defaults above, since it reads the unit, quantity and pack size. Three cartons
  // of 12 give 36, five pieces give 5, and a kg line takes its quantityMilli, so 1500 stays 1500.
  // A kg line without quantityMilli gives 0.
  if (!line.contains("basePieces")) {
    const std::string unit = line["unit"];
    const std::int64_t quantity = line["quantity"];
    line["basePieces"] = unit == "kg"       ? line.value("quantityMilli", std::int64_t{0})
                         : unit == "carton" ? quantity * line["piecesPerCarton"].get<std::int64_t>()
                                            : quantity;
  }
  // A line with only a sold price gets the same official price, so the two do not differ unless
  // the case says so.
  if (line.contains("soldUnitPriceMinor") && !line.contains("officialUnitPriceMinor")) {
    line["officialUnitPriceMinor"] = line["soldUnitPriceMinor"];
  }
  return line;
}

// Ids are the prefix and the index, such as l0 and l1. Sales and returns are given different
// prefixes, so their ids do not collide within one invoice.
json filledLines(const json& lines, const std::string& prefix) {
  json out = json::array();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out.push_back(filledLine(lines[i], prefix + std::to_string(i)));
  }
  return out;
}

// Keeps "no weight given" apart from a weight of 0, which a plain integer could not do.
std::optional<std::int64_t> grams(const json& line) {
  if (!line.contains("quantityMilli")) return std::nullopt;
  return line["quantityMilli"].get<std::int64_t>();
}

// Goes through filledLine as the payloads do, so the pure arithmetic and the invoice mutation are
// tested with the same defaults. The id passed in is needed only for that call and is not carried
// over. Prices still missing afterwards become 0.
SaleLine saleLineOf(const json& given) {
  const json line = filledLine(given, "l");
  SaleLine out;
  out.productId = line["productId"];
  out.unit = line["unit"];
  out.piecesPerCarton = line["piecesPerCarton"];
  out.quantity = line["quantity"];
  out.quantityMilli = grams(line);
  out.basePieces = line["basePieces"];
  out.officialUnitPriceMinor = line.value("officialUnitPriceMinor", std::int64_t{0});
  out.soldUnitPriceMinor = line.value("soldUnitPriceMinor", std::int64_t{0});
  out.isPriceOverridden = line.value("isPriceOverridden", false);
  out.isBonusFree = line.value("isBonusFree", false);
  return out;
}

// Follows saleLineOf, but has a single price and a condition; a line that names no condition
// counts as sellable.
ReturnLine returnLineOf(const json& given) {
  const json line = filledLine(given, "r");
  ReturnLine out;
  out.productId = line["productId"];
  out.unit = line["unit"];
  out.piecesPerCarton = line["piecesPerCarton"];
  out.quantity = line["quantity"];
  out.quantityMilli = grams(line);
  out.basePieces = line["basePieces"];
  out.unitPriceMinor = line.value("unitPriceMinor", std::int64_t{0});
  out.damaged = line.value("condition", std::string("sellable")) == "damaged";
  return out;
}

// A null in the table means no cap is set, which must stay distinct from a cap of 0.
std::optional<double> capOf(const json& value) {
  if (value.is_null()) return std::nullopt;
  return value.get<double>();
}

TEST(SharedMoneyCases, RoundDiv) {
  for (const auto& c : group("roundDiv")) {
    SCOPED_TRACE(c["name"].get<std::string>());
    const auto result = roundDiv(c["n"].get<std::int64_t>(), c["d"].get<std::int64_t>());
    // A null result in the table stands for a division that must give no value, so such a case
    // passes only when the optional is empty.
    if (c["result"].is_null()) {
      EXPECT_FALSE(result.has_value());
    } else {
      // Stops the test here on an empty optional, because the next line dereferences it.
      ASSERT_TRUE(result.has_value());
      EXPECT_EQ(*result, c["result"].get<std::int64_t>());
    }
  }
}

TEST(SharedMoneyCases, ConvertCurrency) {
  for (const auto& c : group("convertCurrency")) {
    SCOPED_TRACE(c["name"].get<std::string>());
    EXPECT_EQ(convertCurrency(c["amount"].get<std::int64_t>(), c["from"].get<std::string>(),
                              c["to"].get<std::string>(), c["rate"].get<std::int64_t>()),
              c["result"].get<std::int64_t>());
  }
}

// Sales and returns have separate groups because they are priced by different functions over
// different line types.
TEST(SharedMoneyCases, LineTotals) {
  for (const auto& c : group("saleLineTotal")) {
    SCOPED_TRACE(c["name"].get<std::string>());
    EXPECT_EQ(saleLineTotal(saleLineOf(c["line"])), c["total"].get<std::int64_t>());
  }
  for (const auto& c : group("returnLineTotal")) {
    SCOPED_TRACE(c["name"].get<std::string>());
    EXPECT_EQ(returnLineTotal(returnLineOf(c["line"])), c["total"].get<std::int64_t>());
  }
}

// Chains the two steps as an invoice does: the computed net, not the expected one, goes into the
// balance, so a wrong net shows up in the balance figures as well.
TEST(SharedMoneyCases, InvoiceTotals) {
  for (const auto& c : group("invoiceTotals")) {
    SCOPED_TRACE(c["name"].get<std::string>());
    std::vector<SaleLine> lines;
    for (const auto& line : c["lines"]) lines.push_back(saleLineOf(line));
    std::vector<ReturnLine> returns;
    for (const auto& line : c["returns"]) returns.push_back(returnLineOf(line));
    const auto totals = computeTotals(lines, returns);
    const auto& want = c["totals"];
    EXPECT_EQ(totals.gross, want["grossSalesMinor"].get<std::int64_t>());
    EXPECT_EQ(totals.returns, want["returnsTotalMinor"].get<std::int64_t>());
    EXPECT_EQ(totals.net, want["netTotalMinor"].get<std::int64_t>());
    EXPECT_EQ(totals.hasPriceOverride, want["hasPriceOverride"].get<bool>());
    const auto after = balancesAfter(c["previousBalanceMinor"].get<std::int64_t>(), totals.net,
                                     c["paidMinor"].get<std::int64_t>());
    EXPECT_EQ(after.beforePayment, want["totalBalanceBeforePaymentMinor"].get<std::int64_t>());
    EXPECT_EQ(after.newBalanceDue, want["newBalanceDueMinor"].get<std::int64_t>());
  }
}

// Feeds the net in directly, so a failure here points to the balance step and not to the line
// totals.
TEST(SharedMoneyCases, BalancesAfter) {
  for (const auto& c : group("balancesAfter")) {
    SCOPED_TRACE(c["name"].get<std::string>());
    const auto balances =
        balancesAfter(c["previous"].get<std::int64_t>(), c["net"].get<std::int64_t>(),
                      c["paid"].get<std::int64_t>());
    EXPECT_EQ(balances.beforePayment, c["before"].get<std::int64_t>());
    EXPECT_EQ(balances.newBalanceDue, c["due"].get<std::int64_t>());
  }
}

TEST(SharedMoneyCases, OverrideCap) {
  for (const auto& c : group("overrideCap")) {
    SCOPED_TRACE(c["name"].get<std::string>());
    EXPECT_EQ(isWithinOverrideCap(c["official"].get<std::int64_t>(), c["price"].get<std::int64_t>(),
                                  capOf(c["cap"])),
              c["within"].get<bool>());
  }
}

// Ties the server's constants to the shared table, so changing a limit on one side alone fails the
// test.
TEST(SharedMoneyCases, Limits) {
  const auto& limits = moneyCases().at("limits");
  EXPECT_EQ(kMaxLineQuantity, limits.at("maxLineQuantity").get<std::int64_t>());
  EXPECT_EQ(kMaxInvoiceLines, limits.at("maxLinesPerList").get<std::size_t>());
  EXPECT_EQ(kMaxSafeAmount, moneyCases().at("maxSafe").get<std::int64_t>());
}

// Sets drop repeats, so comparing sizes exposes them: 20 entries with one repeated leave a set of
// 19. The last comparison then works in both directions, catching a listed kind without a handler
// and a handler for a kind that is not listed.
TEST(SharedMoneyCases, OutboxKinds) {
  const auto listed = readCases("outbox_kinds.json").at("kinds");
  const std::set<std::string> wanted(listed.begin(), listed.end());
  EXPECT_EQ(wanted.size(), listed.size()) << "a kind is listed twice";
  const auto kinds = appliedKinds();
  const std::set<std::string> applied(kinds.begin(), kinds.end());
  EXPECT_EQ(applied.size(), kinds.size()) << "a kind has two handlers";
  EXPECT_EQ(applied, wanted);
}

// The same figures through "apply_outbox_mutation_v1": an invoice the device states them for is
// accepted, stored with them, and moves the stock by them.
class SharedInvoiceCases : public ::testing::Test {
 protected:
  // Pieces and weight are counted apart and map to two columns of the product row.
  struct Stock {
    std::int64_t pieces = 0;
    std::int64_t grams = 0;
  };

  // Each case needs a new database because every case applies the same invoice id and thus the
  // same mutation id. Two products always exist with zero stock; amounts passed in replace those
  // zeros or add further products.
  void reset(const std::map<std::string, Stock>& stock = {}) {
    db = testing::memoryDatabase();
    testing::addCompany(db, "a");
    std::map<std::string, Stock> all = {{"p-tea", {}}, {"p-rice", {}}};
    for (const auto& [id, amounts] : stock) all[id] = amounts;
    for (const auto& [id, amounts] : all) {
      auto added = db.execute(
          "INSERT INTO products (id, company_id, group_id, name, warehouse_base_pieces,"
          " warehouse_weight_milli) VALUES (?, 'a', 'a-group', ?, ?, ?)",
          {id, id, amounts.pieces, amounts.grams});
      // ASSERT leaves only this function, so the calling test carries on after a failed insert,
      // though it is already marked as failed.
      ASSERT_TRUE(added.ok()) << added.error().message;
    }
  }

  // The payload is taken by value because it is completed here. The id and customer are
  // overwritten, whereas a currency set by the case is kept. The mutation id follows from the
  // invoice id, so "inv" is sent as "m-inv".
  Result<json> apply(const std::string& id, json payload) {
    payload["id"] = id;
    payload["customerId"] = "a-shop1";
    if (!payload.contains("currency")) payload["currency"] = "SYP";
    const auth::Principal manager{"a-manager", "a", "manager", "s", true};
    return applyOutboxMutation(db, manager,
                               {{"p_mutation_id", "m-" + id},
                                {"p_company_id", "a"},
                                {"p_entity_type", "invoice"},
                                {"p_entity_id", id},
                                {"p_payload", payload}},
                               kNow);
  }

  // Reads the first value of the result and requires it to be an integer. Every failure is
  // recorded with its SQL and answered with 0, so the remaining checks of the case still run.
  std::int64_t number(const std::string& sql) {
    auto value = db.column(sql);
    EXPECT_TRUE(value.ok() && !value.value().empty()) << sql;
    if (!value.ok() || value.value().empty()) return 0;
    const auto* integer = std::get_if<std::int64_t>(&value.value().front());
    EXPECT_NE(integer, nullptr) << sql;
    return integer != nullptr ? *integer : 0;
  }

  Stock stockOf(const std::string& productId) {
    const std::string where = " FROM products WHERE id = '" + productId + "'";
    return {number("SELECT warehouse_base_pieces" + where),
            number("SELECT warehouse_weight_milli" + where)};
  }

  // Gives the member a usable value from the start; the tests replace it through reset before each
  // case.
  store::Database db = testing::memoryDatabase();
};

// The device's gross, returns, net and new balance are sent along and must be accepted. The
// balance before payment, both equivalents and the override flag are not sent, so their stored
// values have to be worked out by the server.
TEST_F(SharedInvoiceCases, TheServerAcceptsAndStoresTheTotalsADeviceStates) {
  for (const auto& c : group("invoiceTotals")) {
    SCOPED_TRACE(c["name"].get<std::string>());
    reset();
    // Puts the customer in the currency of the case, so that the customer and the invoice agree.
    testing::execute(db, "UPDATE customers SET currency = '" + c["currency"].get<std::string>() +
                             "' WHERE id = 'a-shop1'");
    const auto& want = c["totals"];
    auto answer = apply("inv", {{"currency", c["currency"]},
                                {"exchangeRateAtSale", c["rate"]},
                                {"previousBalanceMinor", c["previousBalanceMinor"]},
                                {"paidMinor", c["paidMinor"]},
                                {"lines", filledLines(c["lines"], "l")},
                                {"returns", filledLines(c["returns"], "r")},
                                {"grossSalesMinor", want["grossSalesMinor"]},
                                {"returnsTotalMinor", want["returnsTotalMinor"]},
                                {"netTotalMinor", want["netTotalMinor"]},
                                {"newBalanceDueMinor", want["newBalanceDueMinor"]}});
    ASSERT_TRUE(answer.ok()) << answer.error().message;
    // Pairs each column with its name in the table, as the two differ in more than style:
    // total_balance_before_pay_minor is checked against totalBalanceBeforePaymentMinor.
    for (const auto& [column, field] : {
             std::pair{"gross_sales_minor", "grossSalesMinor"},
             std::pair{"returns_total_minor", "returnsTotalMinor"},
             std::pair{"net_total_minor", "netTotalMinor"},
             std::pair{"total_balance_before_pay_minor", "totalBalanceBeforePaymentMinor"},
             std::pair{"new_balance_due_minor", "newBalanceDueMinor"},
             std::pair{"equivalent_syp", "equivalentSyp"},
             std::pair{"equivalent_usd_cents", "equivalentUsdCents"},
         }) {
      EXPECT_EQ(number(std::string("SELECT ") + column + " FROM invoices WHERE id = 'inv'"),
                want[field].get<std::int64_t>())
          << column;
    }
    // The flag is stored as an integer, so it is compared with 1 before being matched to the
    // table's boolean.
    EXPECT_EQ(number("SELECT has_price_override FROM invoices WHERE id = 'inv'") == 1,
              want["hasPriceOverride"].get<bool>());
  }
}

// Seeds the products from "before", applies one invoice and compares the rows with "after". No
// totals are stated in this payload, which keeps the case about stock alone.
TEST_F(SharedInvoiceCases, TheServerMovesTheStockAsTheDeviceDoes) {
  for (const auto& c : group("stock")) {
    SCOPED_TRACE(c["name"].get<std::string>());
    std::map<std::string, Stock> before;
    for (const auto& [id, amounts] : c["before"].items()) {
      before[id] = {amounts["pieces"], amounts["grams"]};
    }
    reset(before);
    auto answer = apply("inv", {{"lines", filledLines(c["lines"], "l")},
                                {"returns", filledLines(c["returns"], "r")}});
    ASSERT_TRUE(answer.ok()) << answer.error().message;
    // Only products named in "after" are compared, so a case has to list a product for its stock
    // to be checked, even one that should stay unchanged.
    for (const auto& [id, amounts] : c["after"].items()) {
      const auto stock = stockOf(id);
      EXPECT_EQ(stock.pieces, amounts["pieces"].get<std::int64_t>()) << id;
      EXPECT_EQ(stock.grams, amounts["grams"].get<std::int64_t>()) << id;
    }
  }
}

// Runs cases around the size limits through the whole mutation, so both the accepted and the
// refused side of a limit can be covered.
TEST_F(SharedInvoiceCases, TheServerRefusesWhatTheDeviceRefusesToStore) {
  for (const auto& c : moneyCases().at("limits").at("invoices")) {
    SCOPED_TRACE(c["name"].get<std::string>());
    reset();
    // Builds as many equal lines as the case asks for, or none when the count is absent. The
    // quantity falls back in two steps, from the named field to "quantity" and then to 1: with
    // quantity 5 and no returnQuantity, the return lines carry 5 as well.
    const auto linesOf = [&](const char* count, const char* quantity, const std::string& prefix) {
      json line = {{"unit", "piece"}, {"quantity", c.value(quantity, c.value("quantity", 1))}};
      return filledLines(json(std::vector<json>(c.value(count, std::size_t{0}), line)), prefix);
    };
    auto answer = apply("inv", {{"lines", linesOf("saleLines", "quantity", "l")},
                                {"returns", linesOf("returnLines", "returnQuantity", "r")}});
    // A null refusal marks an invoice that must still be accepted. For the others the table's text
    // is not compared; it is enough that the error reports VALIDATION_ERROR.
    if (c["refusal"].is_null()) {
      EXPECT_TRUE(answer.ok()) << answer.error().message;
    } else {
      ASSERT_FALSE(answer.ok());
      EXPECT_EQ(report(answer.error()).code, "VALIDATION_ERROR") << answer.error().message;
    }
  }
}

}  // namespace
}  // namespace zelvora::backend::mutations
