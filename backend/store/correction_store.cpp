/*
 * Reads and corrects posted invoices and gathers one driver's day as JSON. An amendment works on
 * the result of the invoice lookup: the caller extends the history it got and passes the whole
 * list back. Voiding is split into separate steps for the invoice row, its stock and its damaged
 * returns, none of which calls the others, so the caller has to run them together in one
 * transaction. The single-statement updates report success even when no row matched.
 */
#include "backend/store/correction_store.h"

#include "backend/store/ledger_store.h"

namespace zelvora::backend::store {

namespace {

// Parses without exceptions: text that is broken or holds something other than a list becomes an
// empty list, so callers can rely on getting an array.
nlohmann::json listOf(const std::string& text) {
  auto parsed = nlohmann::json::parse(text, nullptr, false);
  return parsed.is_array() ? parsed : nlohmann::json::array();
}

}  // namespace

Result<std::optional<PostedInvoice>> findInvoice(Database& db, const std::string& companyId,
                                                 const std::string& id) {
  // The column order has to follow the fields of PostedInvoice, which is filled by position below.
  // A NULL history is read as an empty list.
  auto statement = db.prepare(
      "SELECT id, customer_id, status, invoice_number, net_total_minor, paid_minor,"
      " COALESCE(amendment_history, '[]') FROM invoices WHERE company_id = ? AND id = ?");
  if (!statement) return statement.error();
  auto& s = statement.value();
  if (auto bound = s.bindAll({companyId, id}); !bound) return bound.error();
  auto row = s.step();
  if (!row) return row.error();
  // No row is not an error: the caller gets an empty optional for an unknown id or another
  // company's invoice.
  if (!row.value()) return std::optional<PostedInvoice>();
  return std::optional<PostedInvoice>(PostedInvoice{s.text(0), s.text(1), s.text(2), s.integer(3),
                                                    s.integer(4), s.integer(5), listOf(s.text(6))});
}

Result<Ok> amendInvoice(Database& db, const std::string& companyId, const std::string& id,
                        const Amendment& a) {
  // newPaid is bound twice, for the paid amount and for the balance. The balance is worked out
  // from the total before payment, which stays unchanged, so repeated amendments do not add up:
  // with 10000 before payment, paying 4000 leaves 6000, and amending that to 7000 leaves 3000.
  // Absent notes keep the stored ones, while the history is replaced as a whole.
  return db.execute(
      "UPDATE invoices SET paid_minor = ?,"
      " new_balance_due_minor = total_balance_before_pay_minor - ?,"
      " notes = COALESCE(?, notes), amended_at = ?, amendment_reason = ?,"
      " amendment_history = ? WHERE company_id = ? AND id = ?",
      {a.newPaid, a.newPaid, a.notes ? SqlValue(*a.notes) : SqlValue(nullptr), a.at, a.reason,
       a.history.dump(), companyId, id});
}

Result<Ok> markInvoiceVoided(Database& db, const std::string& companyId, const std::string& id,
                             const std::string& reason, const std::string& at) {
  // The current status is not looked at, so a second call replaces the time and the reason.
  return db.execute(
      "UPDATE invoices SET status = 'voided', voided_at = ?, void_reason = ?"
      " WHERE company_id = ? AND id = ?",
      {at, reason, companyId, id});
}

Result<Ok> reverseInvoiceStock(Database& db, const std::string& companyId,
                               const std::string& invoiceId) {
  // Sums the movements per product, so each product is moved back once by its net amount.
  // Movements of -12 and +2 pieces net to -10 and are undone by +10.
  auto statement = db.prepare(
      "SELECT product_id, SUM(base_pieces), SUM(weight_milli) FROM stock_movements"
      " WHERE company_id = ? AND invoice_id = ? GROUP BY product_id ORDER BY product_id");
  if (!statement) return statement.error();
  auto& s = statement.value();
  if (auto bound = s.bindAll({companyId, invoiceId}); !bound) return bound.error();
  struct Net {
    std::string productId;
    std::int64_t pieces;
    std::int64_t grams;
  };
  // The sums are read to the end before any stock is moved, so the query is not still running
  // while the moves write.
  std::vector<Net> nets;
  while (true) {
    auto row = s.step();
    if (!row) return row.error();
    if (!row.value()) break;
    // integer() reads a NULL sum as 0, so a product with movements in only one of the two units
    // gets 0 for the other.
    nets.push_back({s.text(0), s.integer(1), s.integer(2)});
  }
  // Pieces and weight are moved by separate calls, told apart by the flag: false for pieces, true
  // for weight. The first failure stops the loop, leaving earlier moves for the caller's rollback.
  for (const auto& net : nets) {
    if (auto pieces =
            moveStock(db, companyId, net.productId, false, -net.pieces, "void", invoiceId);
        !pieces) {
      return pieces;
    }
    if (auto grams = moveStock(db, companyId, net.productId, true, -net.grams, "void", invoiceId);
        !grams) {
      return grams;
    }
  }
  return Ok{};
}

Result<Ok> voidQuarantineOf(Database& db, const std::string& companyId,
                            const std::string& invoiceId, const std::string& at) {
  // CASE sees the status from before the update. Rows that already have one of the two void
  // statuses are left out, so a repeated call changes neither their status nor their reviewed_at.
  return db.execute(
      // Returns still waiting for a decision close with the invoice; those already settled
      // keep a trace that their settlement was reversed. Both count as settled.
      "UPDATE damaged_quarantine SET status = CASE WHEN status IN"
      " ('with_driver', 'handed_to_accountant') THEN 'voided_invoice' ELSE 'voided_reversal' END,"
      " reviewed_at = ? WHERE company_id = ? AND invoice_id = ?"
      " AND status NOT IN ('voided_invoice', 'voided_reversal')",
      {at, companyId, invoiceId});
}

Result<nlohmann::json> driverDay(Database& db, const std::string& companyId,
                                 const std::string& driverId, const std::string& date) {
  // One entry of the result: the key it is stored under and the query that produces its list.
  struct Part {
    const char* key;
    const char* sql;
  };
  // Each query answers one JSON list; its binds are company, driver and date.
  const Part parts[] = {
      {"visits",
       "SELECT json_group_array(json_object('id', id, 'customer_id', customer_id, 'outcome',"
       " outcome, 'invoice_id', invoice_id, 'note', note, 'completed_at', completed_at))"
       " FROM (SELECT * FROM route_visits WHERE company_id = ?1 AND driver_id = ?2"
       " AND date_str = ?3 ORDER BY completed_at, id)"},
      {"invoices",
       "SELECT json_group_array(json_object('id', id, 'invoice_number', invoice_number,"
       " 'customer_id', customer_id, 'customer_name', customer_name_snapshot, 'currency',"
       " currency, 'net_total_minor', net_total_minor, 'paid_minor', paid_minor, 'status',"
       " status, 'created_at', created_at)) FROM (SELECT * FROM invoices WHERE company_id = ?1"
       " AND driver_id = ?2 AND (business_date = ?3 OR (business_date IS NULL"
       " AND substr(created_at, 1, 10) = ?3)) ORDER BY invoice_number)"},
      {"vouchers",
       "SELECT json_group_array(json_object('id', id, 'customer_id', customer_id, 'currency',"
       " currency, 'amount_minor', amount_minor, 'status', status, 'created_at', created_at))"
       " FROM (SELECT * FROM payment_vouchers WHERE company_id = ?1 AND collected_by_user_id = ?2"
       " AND (business_date = ?3 OR (business_date IS NULL AND substr(created_at, 1, 10) = ?3))"
       " ORDER BY created_at, id)"},
      {"expenses",
       "SELECT json_group_array(json_object('id', id, 'category', category, 'description',"
       " description, 'currency', currency, 'amount_minor', amount_minor, 'status', status))"
       " FROM (SELECT * FROM driver_expenses WHERE company_id = ?1 AND driver_id = ?2"
       " AND (business_date = ?3 OR (business_date IS NULL AND substr(created_at, 1, 10) = ?3))"
       " ORDER BY created_at, id)"},
      {"settlements",
       "SELECT json_group_array(json_object('id', id, 'status', status, 'expected_syp',"
       " expected_syp, 'handed_syp', handed_syp, 'expected_usd_cents', expected_usd_cents,"
       " 'handed_usd_cents', handed_usd_cents)) FROM (SELECT * FROM driver_settlements"
       " WHERE company_id = ?1 AND driver_id = ?2 AND date_str = ?3 ORDER BY created_at, id)"},
      {"breadcrumbs",
       "SELECT json_group_array(json_object('lat', lat, 'lng', lng, 'recorded_at', recorded_at,"
       " 'speed_kmh', speed_kmh)) FROM (SELECT * FROM gps_breadcrumbs WHERE company_id = ?1"
       " AND driver_id = ?2 AND trip_date = ?3 ORDER BY recorded_at)"},
  };
  // nlohmann reads a braced list of pairs that each start with a string as an object, so this
  // starts as an object and the lists are added by key.
  nlohmann::json day = {{"driver_id", driverId}, {"date", date}};
  for (const auto& part : parts) {
    // The numbered parameters let a query use the date twice while it is bound once. Rows without
    // a business date fall back to the first ten characters of created_at, so
    // "2024-05-03T08:15:00.000Z" counts for 2024-05-03. The inner SELECT does the sorting, because
    // json_group_array collects rows in the order they reach it.
    auto list = db.column(part.sql, {companyId, driverId, date});
    if (!list) return list.error();
    const auto* text =
        list.value().empty() ? nullptr : std::get_if<std::string>(&list.value().front());
    // Over no rows json_group_array still answers "[]", so a day without entries keeps all its
    // keys, each with an empty list.
    day[part.key] = listOf(text != nullptr ? *text : "[]");
  }
  return day;
}

}  // namespace zelvora::backend::store
