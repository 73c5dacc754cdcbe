/*
 * Recomputes the running balances, stock and treasuries from the documents and returns a line of
 * text for each mismatch, changing nothing. Customer balances are summed in C++ with 128-bit
 * integers; the other checks are SQL queries that answer the same four columns, so one loop can
 * format them all. Findings come in a fixed order: balances, stock, invoice movements, treasuries.
 * A database error ends the check and is returned in place of the findings so far.
 */
#include "backend/store/invariants.h"

#include <map>
#include <string_view>
#include <utility>

namespace zelvora::backend::store {

namespace {

// Each query answers one row per violation: a label, the row's id, the stored figure and
// the figure the documents give.
constexpr std::string_view kStock = R"sql(
WITH counted AS (
  SELECT company_id, product_id, MAX(seq) AS seq FROM stock_movements
  WHERE reason = 'count' GROUP BY company_id, product_id),
expected AS (
  SELECT p.id, p.warehouse_base_pieces AS base, p.warehouse_weight_milli AS weight,
    c.seq IS NOT NULL AS has_count,
    COALESCE((SELECT SUM(m.base_pieces) FROM stock_movements m
              WHERE m.company_id = p.company_id AND m.product_id = p.id AND m.seq >= c.seq), 0)
      AS want_base,
    COALESCE((SELECT SUM(m.weight_milli) FROM stock_movements m
              WHERE m.company_id = p.company_id AND m.product_id = p.id AND m.seq >= c.seq), 0)
      AS want_weight
  FROM products p LEFT JOIN counted c ON c.company_id = p.company_id AND c.product_id = p.id)
SELECT 'product stock (pieces)', id, base, want_base FROM expected
  WHERE NOT has_count OR base != want_base
UNION ALL
SELECT 'product stock (grams)', id, weight, want_weight FROM expected
  WHERE has_count AND weight != want_weight
)sql";

// For each invoice and product, sales count as negative, sellable returns as positive, and the
// logged movements are subtracted, so a match sums to 0: 10 sold, 2 returned and a movement of -8
// give -10 + 2 + 8. Only invoices with at least one movement are compared. A voided invoice
// contributes its movements alone, which must cancel out. Pieces and weight can be added because
// moveStock fills one of them and sets the other to 0.
constexpr std::string_view kInvoiceMovements = R"sql(
WITH moved_invoices AS (SELECT DISTINCT invoice_id FROM stock_movements
                        WHERE invoice_id IS NOT NULL AND invoice_id != ''),
effects AS (
  SELECT l.invoice_id, l.product_id,
    -MAX(0, CASE WHEN l.unit = 'kg' THEN COALESCE(l.quantity_milli, l.base_pieces)
                 ELSE l.base_pieces END) AS amount
  FROM invoice_lines l JOIN invoices i ON i.id = l.invoice_id
  WHERE i.status = 'posted' AND l.invoice_id IN moved_invoices
  UNION ALL
  SELECT r.invoice_id, r.product_id,
    MAX(0, CASE WHEN r.unit = 'kg' THEN COALESCE(r.quantity_milli, r.base_pieces)
                ELSE r.base_pieces END)
  FROM invoice_returns r JOIN invoices i ON i.id = r.invoice_id
  WHERE i.status = 'posted' AND r.condition = 'sellable' AND r.invoice_id IN moved_invoices
  UNION ALL
  SELECT invoice_id, product_id, -(base_pieces + weight_milli) FROM stock_movements
  WHERE invoice_id IN moved_invoices)
SELECT 'invoice stock movements', invoice_id || ' ' || product_id, SUM(amount), 0
FROM effects GROUP BY invoice_id, product_id HAVING SUM(amount) != 0
)sql";

// Vouchers from sources other than 'manager_hq' stay out of these sums. COALESCE turns an empty
// sum into 0; with NULL the comparison would not be true and a wrong treasury of a company without
// documents would go unreported.
constexpr std::string_view kTreasuries = R"sql(
WITH expected AS (
  SELECT c.id, c.syp_treasury, c.usd_treasury_cents,
    COALESCE((SELECT SUM(s.handed_syp) FROM driver_settlements s
              WHERE s.company_id = c.id AND s.status = 'approved'), 0)
    + COALESCE((SELECT SUM(v.amount_minor) FROM payment_vouchers v
                WHERE v.company_id = c.id AND v.source = 'manager_hq' AND v.status = 'posted'
                  AND v.currency = 'SYP'), 0) AS want_syp,
    COALESCE((SELECT SUM(s.handed_usd_cents) FROM driver_settlements s
              WHERE s.company_id = c.id AND s.status = 'approved'), 0)
    + COALESCE((SELECT SUM(v.amount_minor) FROM payment_vouchers v
                WHERE v.company_id = c.id AND v.source = 'manager_hq' AND v.status = 'posted'
                  AND v.currency = 'USD'), 0) AS want_usd
  FROM companies c)
SELECT 'treasury SYP', id, syp_treasury, want_syp FROM expected WHERE syp_treasury != want_syp
UNION ALL
SELECT 'treasury USD', id, usd_treasury_cents, want_usd FROM expected
  WHERE usd_treasury_cents != want_usd
)sql";

// The pedantic build accepts the compiler's 128-bit integer only in this form.
__extension__ typedef __int128 Wide;  // NOLINT(modernize-use-using)

// Works on negative values without negating them as a whole, since the smallest one has no
// positive counterpart. The remainder keeps the sign, so each digit is flipped instead: -40 gives
// 0, then 4 placed in front, then the minus sign.
std::string decimal(Wide value) {
  if (value == 0) return "0";
  const bool negative = value < 0;
  std::string digits;
  while (value != 0) {
    const auto digit = static_cast<int>(value % 10);
    digits.insert(digits.begin(), static_cast<char>('0' + (negative ? -digit : digit)));
    value /= 10;
  }
  if (negative) digits.insert(digits.begin(), '-');
  return digits;
}

// A customer's balance is the opening balance plus every posted invoice's net less its
// payment, less every posted voucher. Summed here exactly: a customer's invoices and vouchers
// may each add up past the 64-bit range while the balance itself never leaves the safe one.
Result<Ok> findBalanceViolations(Database& db, std::vector<std::string>& findings) {
  std::map<std::pair<std::string, std::string>, Wide> moved;  // by company and customer
  // Both queries answer company, customer and signed effect on the balance, so one loop can add
  // them up.
  for (const std::string_view sql :
       {"SELECT company_id, customer_id, net_total_minor - paid_minor FROM invoices"
        " WHERE status = 'posted'",
        "SELECT company_id, customer_id, -amount_minor FROM payment_vouchers"
        " WHERE status = 'posted'"}) {
    auto statement = db.prepare(sql);
    if (!statement) return statement.error();
    auto& s = statement.value();
    while (true) {
      auto row = s.step();
      if (!row) return row.error();
      if (!row.value()) break;
      // A new key starts at 0. An invoice of net 100 with 30 paid and a voucher of 20 leave 50
      // here.
      moved[{s.text(0), s.text(1)}] += s.integer(2);
    }
  }
  // The customers drive the comparison, so one without any documents is checked too.
  auto statement =
      db.prepare("SELECT company_id, id, balance_minor, opening_balance_minor FROM customers");
  if (!statement) return statement.error();
  auto& s = statement.value();
  while (true) {
    auto row = s.step();
    if (!row) return row.error();
    if (!row.value()) break;
    const auto found = moved.find({s.text(0), s.text(1)});
    // The opening balance is widened before the addition, so the sum is made in 128 bits. Without
    // documents it must equal the stored balance by itself.
    const Wide expected = Wide{s.integer(3)} + (found == moved.end() ? 0 : found->second);
    if (expected != s.integer(2)) {
      std::string finding = "customer balance ";
      // The stored figure fits the standard conversion, while the expected one may not and goes
      // through decimal.
      finding.append(s.text(1)).append(": stored ").append(std::to_string(s.integer(2)));
      finding.append(", documents give ").append(decimal(expected));
      findings.push_back(std::move(finding));
    }
  }
  return Ok{};
}

}  // namespace

Result<std::vector<std::string>> findInvariantViolations(Database& db) {
  std::vector<std::string> findings;
  if (auto balances = findBalanceViolations(db, findings); !balances) return balances.error();
  // The stock query compares from the latest count onwards, the count's own row included, and
  // reports a product without any count even when its figures agree. The texts must keep the
  // column order label, id, stored, expected, which is read by position below.
  for (const auto query : {kStock, kInvoiceMovements, kTreasuries}) {
    auto statement = db.prepare(query);
    if (!statement) return statement.error();
    while (true) {
      auto row = statement.value().step();
      if (!row) return row.error();
      if (!row.value()) break;
      const auto& s = statement.value();
      findings.push_back(s.text(0) + " " + s.text(1) + ": stored " + std::to_string(s.integer(2)) +
                         ", documents give " + std::to_string(s.integer(3)));
    }
  }
  return findings;
}

}  // namespace zelvora::backend::store
