#pragma once

// The prices a driver's invoice states, held against what the catalogue asked. A device
// prices with the catalogue it last pulled, which may be days old when it sold offline; so
// a stated official price counts when the product had it (at a rate the company had) at
// some time within the offline window before the sale. Any other price is no official
// price at all: the line is then priced from the catalogue and counts as an override, which
// the seller's right and cap decide on and the managers hear of.

#include <cstdint>
#include <string>
#include <vector>

#include "backend/mutations/invoice_math.h"
#include "backend/mutations/mutation_context.h"
#include "common/result.h"

namespace zelvora::backend::mutations {

// How long a device may stay offline and still sell at the prices it last pulled.
inline constexpr std::int64_t kOfflineWindowMs = std::int64_t{14} * 24 * 60 * 60 * 1000;

// Gives each sale line an official price the product had within the window (the stated one
// when it qualifies, else the one nearest the charged price) and marks every line charged
// at another price as overridden. A return must be priced at one of those prices.
Result<Ok> checkStatedPrices(MutationContext& context, const std::string& currency,
                             std::vector<SaleLine>& lines, const std::vector<ReturnLine>& returns);

}  // namespace zelvora::backend::mutations
