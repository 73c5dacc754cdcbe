#include "backend/mutations/invoice_math.h"

#include <gtest/gtest.h>

namespace zelvora::backend::mutations {
namespace {

TEST(InvoiceMath, RoundsHalfAwayFromZero) {
  EXPECT_EQ(roundDiv(5, 2), 3);
  EXPECT_EQ(roundDiv(-5, 2), -3);
  EXPECT_EQ(roundDiv(4, 3), 1);
  EXPECT_EQ(roundDiv(std::int64_t{1000} * 11500, std::int64_t{100} * 24), 4792);
}

TEST(InvoiceMath, LineTotalsFollowTheUnit) {
  SaleLine kg;
  kg.unit = "kg";
  kg.quantityMilli = 333;
  kg.soldUnitPriceMinor = 7250;
  EXPECT_EQ(saleLineTotal(kg), 2414);

  SaleLine cartons;
  cartons.quantity = 3;
  cartons.soldUnitPriceMinor = 1200;
  EXPECT_EQ(saleLineTotal(cartons), 3600);
  cartons.isBonusFree = true;
  EXPECT_EQ(saleLineTotal(cartons), 0);

  ReturnLine back;
  back.quantity = 2;
  back.unitPriceMinor = 50;
  EXPECT_EQ(returnLineTotal(back), 100);
}

TEST(InvoiceMath, TotalsNetReturnsAgainstSalesAndIgnoreBonusOverrides) {
  SaleLine sold;
  sold.quantity = 2;
  sold.soldUnitPriceMinor = 500;
  SaleLine bonus = sold;
  bonus.isBonusFree = true;
  bonus.isPriceOverridden = true;
  ReturnLine back;
  back.quantity = 3;
  back.unitPriceMinor = 400;
  const auto totals = computeTotals({sold, bonus}, {back});
  EXPECT_EQ(totals.gross, 1000);
  EXPECT_EQ(totals.returns, 1200);
  EXPECT_EQ(totals.net, -200);
  EXPECT_FALSE(totals.hasPriceOverride);
}

TEST(InvoiceMath, ConvertsAndClampsToTheExactRange) {
  EXPECT_EQ(convertCurrency(1000, "USD", "SYP", 11500), 115000);
  EXPECT_EQ(convertCurrency(115000, "SYP", "USD", 11500), 1000);
  EXPECT_EQ(convertCurrency(500, "SYP", "SYP", 0), 500);
  EXPECT_EQ(convertCurrency(9007199254740991, "USD", "SYP", 11500), 9007199254740991);
  SaleLine huge;
  huge.quantity = 9007199254740991;
  huge.soldUnitPriceMinor = 9007199254740991;
  EXPECT_EQ(saleLineTotal(huge), 9007199254740991);
}

TEST(InvoiceMath, StockAmountIsGramsForWeightLines) {
  EXPECT_EQ(stockAmount("kg", 1250, 1), 1250);
  EXPECT_EQ(stockAmount("kg", std::nullopt, 800), 800);
  EXPECT_EQ(stockAmount("carton", 99, 24), 24);
  EXPECT_EQ(stockAmount("piece", std::nullopt, -3), 0);
}

TEST(InvoiceMath, OverrideCap) {
  struct Case {
    std::int64_t official = 0;
    std::int64_t charged = 0;
    std::optional<double> cap;
    bool within = false;
  };
  const Case cases[] = {
      {1000, 1100, 10.0, true},  {1000, 900, 10.0, true},
      {1000, 1101, 10.0, false}, {1000, 1125, 12.5, true},
      {1000, 1126, 12.5, false}, {1000, 5000, std::nullopt, true},
      {0, 700, 5.0, true},       {0, 700, 0.0, false},
      {1000, 1001, 0.0, false},  {1000, 0, std::nullopt, false},
      {1000, 1200, -1.0, false}, {1000, 99999, 1e12, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isWithinOverrideCap(c.official, c.charged, c.cap), c.within)
        << c.official << " -> " << c.charged << " cap " << c.cap.value_or(-999);
  }
}

}  // namespace
}  // namespace zelvora::backend::mutations
