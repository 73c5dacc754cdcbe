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

}  // namespace
}  // namespace zelvora::backend::mutations
