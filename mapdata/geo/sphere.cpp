/*
 * Computes great-circle distance with the haversine formula, which stays accurate for points close
 * together.
 */
#include "mapdata/geo/sphere.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zelvora::mapdata {

double greatCircleMetres(double lat1, double lon1, double lat2, double lon2) {
  constexpr double kRad = std::numbers::pi / 180.0;
  const double dLat = (lat2 - lat1) * kRad;
  const double dLon = (lon2 - lon1) * kRad;
  const double a =
      std::sin(dLat / 2) * std::sin(dLat / 2) +
      std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * std::sin(dLon / 2) * std::sin(dLon / 2);
  // Rounding can lift the root just above 1 for opposite points, where asin would return NaN.
  return 2 * kEarthRadiusM * std::asin(std::min(1.0, std::sqrt(a)));
}

}  // namespace zelvora::mapdata
