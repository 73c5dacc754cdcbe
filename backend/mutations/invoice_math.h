#pragma once

// The invoice arithmetic the server checks a device's invoice with: the same integer
// rules the devices compute with, so that an honest invoice always adds up.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelvora::backend::mutations {

// The devices compute in the safe integer range of their numbers; every figure is clamped
// into it exactly where theirs is.
constexpr std::int64_t kMaxSafeAmount = 9'007'199'254'740'991;
// The most units a device lets one line carry, and the most sale lines and, counted apart,
// the most return lines one invoice may hold.
constexpr std::int64_t kMaxLineQuantity = 999'999;
constexpr std::size_t kMaxInvoiceLines = 500;

struct SaleLine {
  std::string id;
  std::string productId;
  std::string productName;
  std::string unit = "carton";  // "carton", "piece" or "kg"
  std::int64_t piecesPerCarton = 1;
  std::int64_t quantity = 1;
  std::optional<std::int64_t> quantityMilli;  // grams, "kg" lines only
  std::int64_t basePieces = 0;
  std::int64_t officialUnitPriceMinor = 0;
  std::int64_t soldUnitPriceMinor = 0;
  bool isPriceOverridden = false;
  std::optional<std::string> overrideReason;
  bool isBonusFree = false;
};

struct ReturnLine {
  std::string id;
  std::string productId;
  std::string productName;
  std::string unit = "piece";
  std::int64_t piecesPerCarton = 1;
  std::int64_t quantity = 1;
  std::optional<std::int64_t> quantityMilli;
  std::int64_t basePieces = 0;
  std::int64_t unitPriceMinor = 0;
  bool damaged = false;
  std::optional<std::string> reason;
};

// Integer division rounded half away from zero; nothing when the denominator is not above 0,
// a division the devices refuse too.
std::optional<std::int64_t> roundDiv(std::int64_t numerator, std::int64_t denominator);

// "USD" to "SYP" multiplies by the rate (pounds per dollar) and divides by 100 cents; the
// other way round divides; a rate below 1 counts as 1.
std::int64_t convertCurrency(std::int64_t amount, const std::string& from, const std::string& to,
                             std::int64_t rate);

// A product's catalogue price as it stood at one time.
struct CataloguePrice {
  std::string baseCurrency = "SYP";
  std::int64_t piecesPerCarton = 1;
  std::int64_t cartonPriceMinor = 0;
  std::string piecePriceMode = "auto";
  std::optional<std::int64_t> customPiecePriceMinor;
  std::int64_t pricePerKgMinor = 0;  // not above 0: the carton price is the kilogram's
};

// The official price of one unit ("carton", "piece" or "kg") in the currency, as the devices
// compute it: a piece price derived from the carton price is divided and converted in one
// rounding; never below 0.
std::int64_t unitPriceFor(const CataloguePrice& price, const std::string& unit,
                          const std::string& currency, std::int64_t rate);

// Totals clamp to the range the devices compute exactly in.
std::int64_t saleLineTotal(const SaleLine& line);
std::int64_t returnLineTotal(const ReturnLine& line);

// The stock a line moves: grams for "kg" lines, base pieces otherwise.
std::int64_t stockAmount(const std::string& unit, std::optional<std::int64_t> quantityMilli,
                         std::int64_t basePieces);

struct InvoiceTotals {
  std::int64_t gross = 0;
  std::int64_t returns = 0;
  std::int64_t net = 0;  // negative when the returns are worth more than the sales
  bool hasPriceOverride = false;
};

// The sums of the line totals, each clamped to 0..kMaxSafeAmount, and their difference
// clamped to the signed range.
InvoiceTotals computeTotals(const std::vector<SaleLine>& lines,
                            const std::vector<ReturnLine>& returns);

struct Balances {
  std::int64_t beforePayment = 0;
  std::int64_t newBalanceDue = 0;
};

// The customer's balance with the invoice's net, before and after the payment (below 0 counts
// as 0). Both are clamped to the signed range; the payment comes off the unclamped sum.
Balances balancesAfter(std::int64_t previous, std::int64_t net, std::int64_t paid);

// Whether a charged price n stays within the cap (percent, nothing = no cap) around the
// official price o, in integers, so that a cap of 12.5 allows exactly 12.5 %.
bool isWithinOverrideCap(std::int64_t official, std::int64_t charged,
                         std::optional<double> capPercent);

}  // namespace zelvora::backend::mutations
