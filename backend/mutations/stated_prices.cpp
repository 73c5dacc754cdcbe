#include "backend/mutations/stated_prices.h"

#include <algorithm>
#include <map>
#include <set>

#include "backend/core/instant.h"
#include "backend/store/price_history.h"

namespace zelvora::backend::mutations {

namespace {

// The prices of one unit of one product, in the invoice's currency, that stood within the
// window; looked up once per product and unit.
class OfficialPrices {
 public:
  OfficialPrices(MutationContext& context, std::string currency)
      : context_(context), currency_(std::move(currency)) {
    // The sale counts as made no earlier than one window ago, whatever the device says, so
    // that a stated old date cannot reach old prices; and prices set since count too.
    const auto made = parseInstant(context.payload.text("createdAt", "created_at").value_or(""))
                          .value_or(context.nowMs);
    const auto sold = std::clamp(made, context.nowMs - kOfflineWindowMs, context.nowMs);
    from_ = formatInstant(sold - kOfflineWindowMs);
    to_ = formatInstant(context.nowMs);
  }

  Result<const std::set<std::int64_t>*> of(const std::string& productId, const std::string& unit) {
    const auto key = productId + "\n" + unit;
    if (const auto known = cache_.find(key); known != cache_.end()) return &known->second;
    if (!rates_) {
      auto rates = store::ratesWithin(context_.db, context_.companyId(), from_, to_);
      if (!rates) return rates.error();
      rates_ = std::move(rates.value());
      // A company always has a rate; should its history be empty, the stated one stands.
      if (rates_->empty()) {
        rates_->push_back(std::max<std::int64_t>(
            1,
            context_.payload.integer("exchangeRateAtSale", "exchange_rate_at_sale").value_or(1)));
      }
    }
    auto versions = store::pricesWithin(context_.db, context_.companyId(), productId, from_, to_);
    if (!versions) return versions.error();
    std::set<std::int64_t> prices;
    for (const auto& version : versions.value()) {
      for (const auto rate : *rates_) prices.insert(unitPriceFor(version, unit, currency_, rate));
    }
    return &cache_.emplace(key, std::move(prices)).first->second;
  }

 private:
  MutationContext& context_;
  std::string currency_;
  std::string from_;
  std::string to_;
  std::optional<std::vector<std::int64_t>> rates_;
  std::map<std::string, std::set<std::int64_t>> cache_;
};

// The official price nearest the charged one (the higher of two as near).
std::int64_t nearest(const std::set<std::int64_t>& prices, std::int64_t charged) {
  const auto above = prices.lower_bound(charged);
  if (above == prices.begin()) return *above;
  const auto below = std::prev(above);
  if (above == prices.end() || charged - *below < *above - charged) return *below;
  return *above;
}

}  // namespace

Result<Ok> checkStatedPrices(MutationContext& context, const std::string& currency,
                             std::vector<SaleLine>& lines, const std::vector<ReturnLine>& returns) {
  OfficialPrices official(context, currency);
  for (auto& line : lines) {
    if (line.isBonusFree) continue;
    auto prices = official.of(line.productId, line.unit);
    if (!prices) return prices.error();
    const auto& known = *prices.value();
    if (known.empty()) continue;  // a product without history: nothing to hold it against
    if (!known.contains(line.officialUnitPriceMinor)) {
      line.officialUnitPriceMinor = nearest(known, line.soldUnitPriceMinor);
    }
    line.isPriceOverridden = line.soldUnitPriceMinor != line.officialUnitPriceMinor;
  }
  for (const auto& line : returns) {
    auto prices = official.of(line.productId, line.unit);
    if (!prices) return prices.error();
    if (!prices.value()->empty() && !prices.value()->contains(line.unitPriceMinor)) {
      return rejection("UNAUTHORIZED_PRICE_OVERRIDE",
                       "return " + line.id + " is not priced at the catalogue's price");
    }
  }
  return Ok{};
}

}  // namespace zelvora::backend::mutations
