/*
 * Stores a batch of position reports and then brings the driver's profile up to date, within one
 * transaction. The points go in one by one, the newest may move the last known position, and the
 * driver is marked as seen at the end. A database error at any step ends the work and is returned
 * instead of the counts.
 */
#include "backend/store/gps_store.h"

#include <algorithm>

#include "backend/core/instant.h"

namespace zelvora::backend::store {

Result<GpsWrite> storeBreadcrumbs(Database& db, const std::string& companyId,
                                  const std::string& driverId,
                                  const std::vector<GpsPoint>& points) {
  return inTransaction(db, [&]() -> Result<GpsWrite> {
    GpsWrite write;
    for (const auto& point : points) {
      std::vector<SqlValue> binds;
      binds.reserve(11);
      binds.emplace_back(point.id);
      binds.emplace_back(companyId);
      binds.emplace_back(driverId);
      binds.emplace_back(point.lat);
      binds.emplace_back(point.lng);
      binds.emplace_back(point.accuracyM);
      binds.emplace_back(point.speedKmh);
      binds.emplace_back(point.headingDeg);
      // An unknown battery level is stored as NULL, so it cannot pass for an empty battery.
      if (point.batteryPct) {
        binds.emplace_back(*point.batteryPct);
      } else {
        binds.emplace_back(nullptr);
      }
      binds.emplace_back(formatInstant(point.recordedAtMs));
      binds.emplace_back(businessDateOf(point.recordedAtMs));
      // A conflict changes no row, and the row count then tells new points from repeated ones:
      // resending three points of which two are stored gives inserted 1, duplicates 2.
      auto inserted = db.run(
          "INSERT INTO gps_breadcrumbs (id, company_id, driver_id, lat, lng, accuracy_m,"
          " speed_kmh, heading_deg, battery_pct, recorded_at, trip_date)"
          " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (driver_id, id) DO NOTHING",
          binds);
      if (!inserted) return inserted.error();
      (inserted.value() > 0 ? write.inserted : write.duplicates) += 1;
    }
    // An empty batch has no newest point to dereference. The points may come in any order, hence
    // the search by time.
    if (!points.empty()) {
      const auto newest = std::max_element(
          points.begin(), points.end(),
          [](const auto& a, const auto& b) { return a.recordedAtMs < b.recordedAtMs; });
      const std::string at = formatInstant(newest->recordedAtMs);
      // The times are compared as text, so the format must sort in time order. A batch that
      // arrives late leaves a newer position in place.
      auto moved = db.run(
          "UPDATE user_profiles SET last_lat = ?, last_lng = ?, last_gps_at = ?"
          " WHERE id = ? AND company_id = ? AND (last_gps_at IS NULL OR last_gps_at < ?)",
          {newest->lat, newest->lng, at, driverId, companyId, at});
      if (!moved) return moved.error();
    }
    // This uses the database clock, not the points' times, and also runs for an empty batch.
    auto seen = db.run(
        "UPDATE user_profiles SET last_seen_at = strftime('%Y-%m-%dT%H:%M:%fZ','now'),"
        " is_online = 1, offline_since = NULL WHERE id = ? AND company_id = ?",
        {driverId, companyId});
    if (!seen) return seen.error();
    return write;
  });
}

}  // namespace zelvora::backend::store
