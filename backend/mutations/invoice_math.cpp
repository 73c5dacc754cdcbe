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

std::int64_t roundWide(Wide numerator, Wide denominator) {
  if (denominator == 0) return 0;
  const bool negative = (numerator < 0) != (denominator < 0);
  const Wide n = numerator < 0 ? -numerator : numerator;
  const Wide d = denominator < 0 ? -denominator : denominator;
  const Wide magnitude = (n + d / 2) / d;
  return static_cast<std::int64_t>(negative ? -magnitude : magnitude);
}

constexpr Wide kMaxSafe = 9007199254740991;

// Amounts stay within the range the devices compute exactly in.
std::int64_t clampSafe(Wide value) {
  return static_cast<std::int64_t>(std::clamp(value, -kMaxSafe, kMaxSafe));
}

std::int64_t lineAmount(const std::string& unit, std::int64_t quantity,
                        std::optional<std::int64_t> quantityMilli, std::int64_t price) {
  const Wide p = std::max<std::int64_t>(0, price);
  if (unit == "kg") {
    return clampSafe(roundWide(
        static_cast<Wide>(std::max<std::int64_t>(0, quantityMilli.value_or(0))) * p, 1000));
  }
  return clampSafe(static_cast<Wide>(std::max<std::int64_t>(0, quantity)) * p);
}

}  // namespace

std::int64_t roundDiv(std::int64_t numerator, std::int64_t denominator) {
  return roundWide(numerator, denominator);
}

std::int64_t convertCurrency(std::int64_t amount, const std::string& from, const std::string& to,
                             std::int64_t rate) {
  if (from == to) return amount;
  const Wide r = std::max<std::int64_t>(1, rate);
  return clampSafe(from == "USD" ? roundWide(static_cast<Wide>(amount) * r, 100)
                                 : roundWide(static_cast<Wide>(amount) * 100, r));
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
  for (const auto& line : lines) {
    totals.gross += saleLineTotal(line);
    totals.hasPriceOverride =
        totals.hasPriceOverride || (line.isPriceOverridden && !line.isBonusFree);
  }
  for (const auto& line : returns) totals.returns += returnLineTotal(line);
  totals.net = totals.gross - totals.returns;
  return totals;
}

bool isWithinOverrideCap(std::int64_t official, std::int64_t charged,
                         std::optional<double> capPercent) {
  if (charged <= 0) return false;
  if (!capPercent) return true;
  const double cap = *capPercent;
  if (!std::isfinite(cap) || cap < 0) return false;
  if (official <= 0) return cap > 0 || charged == official;
  if (cap >= kUnboundedCap) return true;
  const double scaled = std::round(cap * 10000);
  if (scaled > kMaxSafeInteger) return true;
  const Wide difference = static_cast<Wide>(std::llabs(charged - official));
  return difference * 1000000 <= static_cast<Wide>(official) * static_cast<Wide>(scaled);
}

}  // namespace zelvora::backend::mutations
