#pragma once

// GPS breadcrumbs and the driver's last known position.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backend/store/database.h"
#include "common/result.h"

namespace zelvora::backend::store {

struct GpsPoint {
  std::string id;
  double lat = 0;
  double lng = 0;
  double accuracyM = 0;
  double speedKmh = 0;
  double headingDeg = 0;
  std::optional<double> batteryPct;
  std::int64_t recordedAtMs = 0;
};

struct GpsWrite {
  std::int64_t inserted = 0;
  std::int64_t duplicates = 0;
};

// Stores the points once per driver and point id, each with the business date of its
// time as trip date, and moves the driver's last position to the newest point when it is
// newer than the stored one; the driver counts as seen online now. One transaction.
Result<GpsWrite> storeBreadcrumbs(Database& db, const std::string& companyId,
                                  const std::string& driverId, const std::vector<GpsPoint>& points);

}  // namespace zelvora::backend::store
