/*
 * Answers which prices and exchange rates could have applied during a stretch of time, from the
 * history tables that the schema's triggers fill. Each query joins three parts: the version
 * already standing at the start, the versions that began later but by the end, and a fallback used
 * only when no version began by the end. Instants are compared as text, which follows time because
 * the stored form is fixed in width and runs from year down to millisecond.
 */
#include "backend/store/price_history.h"

namespace zelvora::backend::store {

namespace {

// ?1, ?2: the history's keys; ?3, ?4: the stretch. The version standing at its start, those
// that began within it, and, when none began by its end (a clock set back), the latest.
constexpr std::string_view kPricesSql = R"sql(
SELECT base_currency, pieces_per_carton, carton_price_minor, piece_price_mode,
  custom_piece_price_minor, price_per_kg_minor FROM (
  SELECT * FROM (SELECT * FROM product_prices WHERE company_id = ?1 AND product_id = ?2
    AND valid_from <= ?3 ORDER BY valid_from DESC, seq DESC LIMIT 1)
  UNION ALL
  SELECT * FROM (SELECT * FROM product_prices WHERE company_id = ?1 AND product_id = ?2
    AND valid_from > ?3 AND valid_from <= ?4 ORDER BY valid_from, seq LIMIT 1000)
  UNION ALL
  SELECT * FROM (SELECT * FROM product_prices WHERE company_id = ?1 AND product_id = ?2
    ORDER BY valid_from DESC, seq DESC LIMIT 1)
    WHERE NOT EXISTS (SELECT 1 FROM product_prices WHERE company_id = ?1 AND product_id = ?2
      AND valid_from <= ?4))
)sql";

// The same three parts as for prices, with one key fewer. With rates valid from 1, 5 and 9, the
// stretch 4 to 8 gives the rates of 1 and 5, while a stretch ending before 1 gives only that of 9.
// Where two versions share a millisecond, the higher seq is the later one.
constexpr std::string_view kRatesSql = R"sql(
SELECT rate FROM (
  SELECT * FROM (SELECT * FROM exchange_rates WHERE company_id = ?1
    AND valid_from <= ?2 ORDER BY valid_from DESC, seq DESC LIMIT 1)
  UNION ALL
  SELECT * FROM (SELECT * FROM exchange_rates WHERE company_id = ?1
    AND valid_from > ?2 AND valid_from <= ?3 ORDER BY valid_from, seq LIMIT 1000)
  UNION ALL
  SELECT * FROM (SELECT * FROM exchange_rates WHERE company_id = ?1
    ORDER BY valid_from DESC, seq DESC LIMIT 1)
    WHERE NOT EXISTS (SELECT 1 FROM exchange_rates WHERE company_id = ?1 AND valid_from <= ?3))
)sql";

}  // namespace

// An empty list means that the product has no history at all under this company. An error on any
// row drops the rows read so far, so a caller never takes part of the history for the whole.
Result<std::vector<mutations::CataloguePrice>> pricesWithin(Database& db,
                                                            const std::string& companyId,
                                                            const std::string& productId,
                                                            const std::string& from,
                                                            const std::string& to) {
  auto statement = db.prepare(kPricesSql);
  if (!statement) return statement.error();
  auto& s = statement.value();
  if (auto bound = s.bindAll({companyId, productId, from, to}); !bound) return bound.error();
  std::vector<mutations::CataloguePrice> prices;
  while (true) {
    auto row = s.step();
    if (!row) return row.error();
    if (!row.value()) break;
    mutations::CataloguePrice price;
    // The positions follow the outer SELECT of kPricesSql; a change in its column order must be
    // made here too.
    price.baseCurrency = s.text(0);
    price.piecesPerCarton = s.integer(1);
    price.cartonPriceMinor = s.integer(2);
    price.piecePriceMode = s.text(3);
    // NULL means that no custom price is set, which must stay distinct from a custom price of 0.
    if (!s.isNull(4)) price.customPiecePriceMinor = s.integer(4);
    price.pricePerKgMinor = s.integer(5);
    prices.push_back(std::move(price));
  }
  return prices;
}

Result<std::vector<std::int64_t>> ratesWithin(Database& db, const std::string& companyId,
                                              const std::string& from, const std::string& to) {
  auto rates = db.column(kRatesSql, {companyId, from, to});
  if (!rates) return rates.error();
  std::vector<std::int64_t> out;
  for (const auto& rate : rates.value()) {
    // A value that is not an integer is left out of the answer and is not reported as an error.
    if (const auto* value = std::get_if<std::int64_t>(&rate)) out.push_back(*value);
  }
  return out;
}

}  // namespace zelvora::backend::store
