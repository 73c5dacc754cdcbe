/*
 * Reads and writes driver_settlements, where a row is inserted as pending_manager and later
 * becomes approved or disputed; a disputed row can then become superseded. Every statement carries
 * the company id, so an id from another company matches nothing. Approving and disputing select by
 * company and id alone, which leaves checking the current status to the caller, for example
 * through findSettlement.
 */
#include "backend/store/settlement_store.h"

namespace zelvora::backend::store {

// An empty optional means no such row in this company; an error means the query itself failed. The
// column numbers below follow the SELECT list, so both must change together.
Result<std::optional<SettlementRow>> findSettlement(Database& db, const std::string& companyId,
                                                    const std::string& id) {
  auto statement = db.prepare(
      "SELECT id, company_id, driver_id, driver_name_snapshot, date_str, expected_syp,"
      " handed_syp, expected_usd_cents, handed_usd_cents, status, notes"
      " FROM driver_settlements WHERE company_id = ? AND id = ?");
  if (!statement) return statement.error();
  auto& s = statement.value();
  if (auto bound = s.bindAll({companyId, id}); !bound) return bound.error();
  auto row = s.step();
  if (!row) return row.error();
  if (!row.value()) return std::optional<SettlementRow>();
  SettlementRow out{s.text(0),    s.text(1),    s.text(2),    s.text(3), s.text(4),   s.integer(5),
                    s.integer(6), s.integer(7), s.integer(8), s.text(9), std::nullopt};
  if (!s.isNull(10)) out.notes = s.text(10);
  return std::optional<SettlementRow>(std::move(out));
}

// Rows of that day in another status stay as they are.
Result<Ok> supersedeDisputedSettlements(Database& db, const std::string& companyId,
                                        const std::string& driverId, const std::string& dateStr) {
  return db.execute(
      "UPDATE driver_settlements SET status = 'superseded' WHERE company_id = ?"
      " AND driver_id = ? AND date_str = ? AND status = 'disputed'",
      {companyId, driverId, dateStr});
}

// Ignores s.status and always starts at pending_manager. The variances are worked out here as
// handed minus expected: 900 handed of 1000 expected stores -100, so a shortage is negative.
Result<Ok> insertSettlement(Database& db, const SettlementRow& s) {
  return db.execute(
      "INSERT INTO driver_settlements (id, company_id, driver_id, driver_name_snapshot, date_str,"
      " expected_syp, handed_syp, variance_syp, expected_usd_cents, handed_usd_cents,"
      " variance_usd_cents, status, notes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,"
      " 'pending_manager', ?)",
      {s.id, s.companyId, s.driverId, s.driverName, s.dateStr, s.expectedSyp, s.handedSyp,
       s.handedSyp - s.expectedSyp, s.expectedUsdCents, s.handedUsdCents,
       s.handedUsdCents - s.expectedUsdCents, s.notes ? SqlValue(*s.notes) : SqlValue(nullptr)});
}

Result<Ok> approveSettlement(Database& db, const std::string& companyId, const std::string& id,
                             const std::string& approvedBy, const std::string& at) {
  return db.execute(
      "UPDATE driver_settlements SET status = 'approved', approved_by = ?,"
      " approved_at = ? WHERE company_id = ? AND id = ?",
      {approvedBy, at, companyId, id});
}

// The reason replaces whatever notes the driver's row held.
Result<Ok> disputeSettlement(Database& db, const std::string& companyId, const std::string& id,
                             const std::string& reason) {
  return db.execute(
      "UPDATE driver_settlements SET status = 'disputed', notes = ?"
      " WHERE company_id = ? AND id = ?",
      {reason, companyId, id});
}

}  // namespace zelvora::backend::store
