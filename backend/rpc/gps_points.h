#pragma once

// Reading the points of a "rpc_batch_gps_breadcrumbs" call: the device's buffered records
// as it stores them (id, companyId, actorUserId, lat, lng, accuracyM, speedKmh,
// headingDeg, batteryPct, recordedAt).

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "backend/store/gps_store.h"
#include "common/result.h"

namespace zelvora::backend::rpc {

inline constexpr std::size_t kMaxPointsPerBatch = 500;

struct PointBatch {
  std::vector<store::GpsPoint> points;
  std::size_t rejected = 0;  // points left out: unreadable, out of range, or someone else's
};

// A point is kept when its id is a non-empty text of at most 64 characters, its position
// is valid (finite, in range, not 0,0), its time reads as an instant, and its company and
// actor, when given, are the caller's. Bad points are counted, not fatal, so that one bad
// point cannot block a device's queue for good. A list that is missing or too long fails.
Result<PointBatch> readPoints(const nlohmann::json& points, const std::string& companyId,
                              const std::string& userId);

}  // namespace zelvora::backend::rpc
