/*
 * Turns the JSON list a device sends into points ready for the store, without storing anything
 * itself. readPoints first judges the list as a whole, then passes each entry to readPoint, which
 * gives either a complete point or nothing. Kept points stay in the order they were sent, and
 * together with the rejected count they add up to the length of the list.
 */
#include "backend/rpc/gps_points.h"

#include <cmath>
#include <optional>

#include "backend/core/fault.h"
#include "backend/core/instant.h"

namespace zelvora::backend::rpc {

namespace {

using nlohmann::json;

// A number written as text, a null and a missing field all count as absent. The caller decides
// what that means: it rejects the point for lat and lng, but not for the other readings.
std::optional<double> finiteNumber(const json& point, const char* key) {
  if (!point.contains(key) || !point[key].is_number()) return std::nullopt;
  const double value = point[key].get<double>();
  return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// Someone else's when the field is given and names another.
bool foreign(const json& point, const char* key, const std::string& expected) {
  if (!point.contains(key) || point[key].is_null()) return false;
  // A value that is not text also counts as foreign; the type is tested first because get would
  // throw on it.
  return !point[key].is_string() || point[key].get<std::string>() != expected;
}

std::optional<store::GpsPoint> readPoint(const json& point, const std::string& companyId,
                                         const std::string& userId) {
  if (!point.is_object()) return std::nullopt;
  if (foreign(point, "companyId", companyId) || foreign(point, "actorUserId", userId)) {
    return std::nullopt;
  }
  if (!point.contains("id") || !point["id"].is_string()) return std::nullopt;
  store::GpsPoint out;
  out.id = point["id"].get<std::string>();
  if (out.id.empty() || out.id.size() > 64) return std::nullopt;
  const auto lat = finiteNumber(point, "lat");
  const auto lng = finiteNumber(point, "lng");
  // The limits themselves are valid, so 90 passes and 90.0001 does not. Only both zeros together
  // are refused: lat 0 with lng 36.5 is kept.
  if (!lat || !lng || std::fabs(*lat) > 90 || std::fabs(*lng) > 180 || (*lat == 0 && *lng == 0)) {
    return std::nullopt;
  }
  out.lat = *lat;
  out.lng = *lng;
  if (!point.contains("recordedAt") || !point["recordedAt"].is_string()) return std::nullopt;
  const auto recordedAt = parseInstant(point["recordedAt"].get<std::string>());
  if (!recordedAt) return std::nullopt;
  out.recordedAtMs = *recordedAt;
  // An unusable optional reading becomes 0 and does not cost the point.
  out.accuracyM = finiteNumber(point, "accuracyM").value_or(0);
  out.speedKmh = finiteNumber(point, "speedKmh").value_or(0);
  out.headingDeg = finiteNumber(point, "headingDeg").value_or(0);
  // The battery stays optional, so unknown can be told from 0 percent.
  out.batteryPct = finiteNumber(point, "batteryPct");
  return out;
}

}  // namespace

Result<PointBatch> readPoints(const json& points, const std::string& companyId,
                              const std::string& userId) {
  if (!points.is_array())
    return fault(Fault::Rejected, "INVALID_MUTATION_FIELDS: p_points must be a list");
  if (points.size() > kMaxPointsPerBatch) {
    return fault(Fault::Rejected, "VALIDATION_ERROR: at most " +
                                      std::to_string(kMaxPointsPerBatch) + " points per batch");
  }
  PointBatch batch;
  for (const auto& point : points) {
    if (auto read = readPoint(point, companyId, userId)) {
      batch.points.push_back(std::move(*read));
    } else {
      batch.rejected += 1;
    }
  }
  return batch;
}

}  // namespace zelvora::backend::rpc
