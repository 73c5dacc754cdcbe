#include "backend/mutations/invoice_math.h"

#include <gtest/gtest.h>

namespace zelvora::backend::mutations {
namespace {

// Rounding, totals, conversion and the override cap are the rows of tests/cases/money.json
// (shared_money_cases_test.cpp), which the device runs too.

TEST(InvoiceMath, StockAmountIsGramsForWeightLines) {
  EXPECT_EQ(stockAmount("kg", 1250, 1), 1250);
  EXPECT_EQ(stockAmount("kg", std::nullopt, 800), 800);
  EXPECT_EQ(stockAmount("carton", 99, 24), 24);
  EXPECT_EQ(stockAmount("piece", std::nullopt, -3), 0);
}

// The official price of one unit, as the devices' pricing gives it (which the stated prices
// of a driver's invoice are held against).
TEST(InvoiceMath, UnitPriceForFollowsTheDevicesPricing) {
  const auto carton = [](std::string currency, std::int64_t price, std::int64_t perCarton) {
    CataloguePrice p;
    p.baseCurrency = std::move(currency);
    p.cartonPriceMinor = price;
    p.piecesPerCarton = perCarton;
    return p;
  };
  CataloguePrice custom = carton("SYP", 12000, 12);
  custom.piecePriceMode = "custom";
  custom.customPiecePriceMinor = 1250;
  CataloguePrice byWeight = carton("SYP", 9000, 1);
  byWeight.pricePerKgMinor = 7250;
  struct Case {
    const char* name = "";
    CataloguePrice price;
    const char* unit = "";
    const char* currency = "";
    std::int64_t rate = 0;
    std::int64_t expected = 0;
  };
  const Case cases[] = {
      {"a carton in its own currency", carton("SYP", 24000, 24), "carton", "SYP", 11500, 24000},
      {"a piece of it", carton("SYP", 24000, 24), "piece", "SYP", 11500, 1000},
      {"a carton of 10.00 dollars in pounds", carton("USD", 1000, 24), "carton", "SYP", 11500,
       115000},
      {"a piece of it: one rounding, not two", carton("USD", 1000, 24), "piece", "SYP", 11500,
       4792},
      {"a pound carton in cents", carton("SYP", 115000, 1), "carton", "USD", 11500, 1000},
      {"a custom piece price", custom, "piece", "SYP", 11500, 1250},
      {"a kilogram at its own price", byWeight, "kg", "SYP", 11500, 7250},
      {"a kilogram at the carton price when it has none", carton("SYP", 9000, 1), "kg", "SYP",
       11500, 9000},
      {"a rate below 1 counts as 1", carton("USD", 1000, 1), "carton", "SYP", 0, 10},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unitPriceFor(c.price, c.unit, c.currency, c.rate), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace zelvora::backend::mutations
