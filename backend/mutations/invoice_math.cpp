/*
 * Computes line amounts, price conversions, invoice totals, balances and the override limit in
 * whole minor units. Sums and products are formed in 128 bits, rounded at most once per figure and
 * only then clamped to the range the devices share. Nothing here reads or stores data, so equal
 * inputs give equal results. Changing a rounding or the place of a clamp would make the server
 * refuse invoices that devices computed correctly.
 */
#include "backend/mutations/invoice_math.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zelvora::backend::mutations {

namespace {

// The pedantic build accepts the compiler's 128-bit integer only in this form.
__extension__ typedef __int128 Wide;  // NOLINT(modernize-use-using)

constexpr double kUnboundedCap = 100000000000.0;
constexpr double kMaxSafeInteger = 9007199254740991.0;
constexpr Wide kMaxSafe = kMaxSafeAmount;

// Every divisor here is a positive constant or a rate of at least 1. A product or a sum of
// two 64-bit values fits in 128 bits, so nothing below overflows before it is clamped.
Wide roundWide(Wide numerator, Wide denominator) {
  // Half the divisor is added to the magnitude and the sign is put back afterwards, because C++
  // division cuts towards zero. So -5 / 2 becomes (5 + 1) / 2 = 3, then -3.
  const Wide magnitude = ((numerator < 0 ? -numerator : numerator) + denominator / 2) / denominator;
  return numerator < 0 ? -magnitude : magnitude;
}

std::int64_t clampSafe(Wide value) {
  return static_cast<std::int64_t>(std::clamp(value, -kMaxSafe, kMaxSafe));
}

std::int64_t clampNonNegative(Wide value) {
  return static_cast<std::int64_t>(std::clamp<Wide>(value, 0, kMaxSafe));
}

// A "kg" price is per kilogram while the weight is in grams, hence the division by 1000: 1250 g at
// 7250 gives 9062.5, rounded to 9063. A missing weight makes the line worth 0, and negative inputs
// count as 0.
std::int64_t lineAmount(const std::string& unit, std::int64_t quantity,
                        std::optional<std::int64_t> quantityMilli, std::int64_t price) {
  const Wide p = std::max<std::int64_t>(0, price);
  if (unit == "kg") {
    return clampNonNegative(roundWide(
        static_cast<Wide>(std::max<std::int64_t>(0, quantityMilli.value_or(0))) * p, 1000));
  }
  return clampNonNegative(static_cast<Wide>(std::max<std::int64_t>(0, quantity)) * p);
}

}  // namespace

std::optional<std::int64_t> roundDiv(std::int64_t numerator, std::int64_t denominator) {
  if (denominator <= 0) return std::nullopt;
  // A divisor of at least 1 never makes the magnitude larger, so the quotient fits.
  return static_cast<std::int64_t>(roundWide(numerator, denominator));
}

std::int64_t convertCurrency(std::int64_t amount, const std::string& from, const std::string& to,
                             std::int64_t rate) {
  // An amount already in the wanted currency comes back untouched, without a clamp.
  if (from == to) return amount;
  const Wide r = std::max<std::int64_t>(1, rate);
  return clampSafe(from == "USD" ? roundWide(static_cast<Wide>(amount) * r, 100)
                                 : roundWide(static_cast<Wide>(amount) * 100, r));
}

std::int64_t unitPriceFor(const CataloguePrice& price, const std::string& unit,
                          const std::string& currency, std::int64_t rate) {
  const auto convert = [&](std::int64_t amount) {
    return std::max<std::int64_t>(0, convertCurrency(amount, price.baseCurrency, currency, rate));
  };
  if (unit == "kg") {
    return convert(price.pricePerKgMinor > 0 ? price.pricePerKgMinor : price.cartonPriceMinor);
  }
  if (unit == "carton") return convert(price.cartonPriceMinor);
  // A "custom" mode without a custom price falls through to the price derived from the carton.
  if (price.piecePriceMode == "custom" && price.customPiecePriceMinor) {
    return convert(*price.customPiecePriceMinor);
  }
  const Wide carton = std::max<std::int64_t>(0, price.cartonPriceMinor);
  const Wide perCarton = std::max<std::int64_t>(1, price.piecesPerCarton);
  const Wide sypPerUsd = std::max<std::int64_t>(1, rate);
  if (price.baseCurrency == currency) return clampNonNegative(roundWide(carton, perCarton));
  if (price.baseCurrency == "USD") {
    // At 1000 cents, 24 pieces and a rate of 11500 this is 11500000 / 2400, rounded to 4792.
    // Rounding the piece to 42 cents first would give 4830.
    return clampNonNegative(roundWide(carton * sypPerUsd, 100 * perCarton));
  }
  return clampNonNegative(roundWide(carton * 100, sypPerUsd * perCarton));
}

std::int64_t saleLineTotal(const SaleLine& line) {
  if (line.isBonusFree) return 0;
  return lineAmount(line.unit, line.quantity, line.quantityMilli, line.soldUnitPriceMinor);
}

std::int64_t returnLineTotal(const ReturnLine& line) {
  return lineAmount(line.unit, line.quantity, line.quantityMilli, line.unitPriceMinor);
}

std::int64_t stockAmount(const std::string& unit, std::optional<std::int64_t> quantityMilli,
                         std::int64_t basePieces) {
  const std::int64_t amount = unit == "kg" ? quantityMilli.value_or(basePieces) : basePieces;
  return std::max<std::int64_t>(0, amount);
}

InvoiceTotals computeTotals(const std::vector<SaleLine>& lines,
                            const std::vector<ReturnLine>& returns) {
  InvoiceTotals totals;
  Wide gross = 0;
  for (const auto& line : lines) {
    // The sum stays unclamped until all lines are in. A bonus line adds 0 and cannot raise the
    // override flag.
    gross += saleLineTotal(line);
    totals.hasPriceOverride =
        totals.hasPriceOverride || (line.isPriceOverridden && !line.isBonusFree);
  }
  Wide returned = 0;
  for (const auto& line : returns) returned += returnLineTotal(line);
  totals.gross = clampNonNegative(gross);
  totals.returns = clampNonNegative(returned);
  totals.net = clampSafe(static_cast<Wide>(totals.gross) - totals.returns);
  return totals;
}

Balances balancesAfter(std::int64_t previous, std::int64_t net, std::int64_t paid) {
  const Wide before = static_cast<Wide>(previous) + net;
  return {clampSafe(before), clampSafe(before - std::max<std::int64_t>(0, paid))};
}

bool isWithinOverrideCap(std::int64_t official, std::int64_t charged,
                         std::optional<double> capPercent) {
  // A price of 0 or less is refused even without a cap; goods given free go through isBonusFree
  // instead.
  if (charged <= 0) return false;
  if (!capPercent) return true;
  const double cap = *capPercent;
  if (!std::isfinite(cap) || cap < 0) return false;
  // No percentage can be taken of an official price of 0, so any cap above 0 allows the charged
  // price and a cap of 0 refuses it.
  if (official <= 0) return cap > 0 || charged == official;
  if (cap >= kUnboundedCap) return true;
  const double scaled = std::round(cap * 10000);
  if (scaled > kMaxSafeInteger) return true;
  // Both prices are above 0 here, so the subtraction cannot overflow. A cap of 12.5 scales to
  // 125000; with an official price of 1000, a charge of 1125 compares 125000000 with 125000000 and
  // passes, while 1126 fails.
  const Wide difference = static_cast<Wide>(std::llabs(charged - official));
  return difference * 1000000 <= static_cast<Wide>(official) * static_cast<Wide>(scaled);
}

}  // namespace zelvora::backend::mutations
