/*
 * Converts between degrees and flat local metres, and answers distance, crossing and hull
 * questions for the region's layout. A frame's longitude scale is fixed by its origin's latitude,
 * so local coordinates are comparable only within the same frame.
 */
#include "mapdata/synth/geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "mapdata/geo/sphere.h"

namespace zelvora::mapdata::synth {
namespace {

constexpr double kMetresPerDegree = kEarthRadiusM * std::numbers::pi / 180.0;

// Positive when b lies left of the line o to a, negative when right, zero when collinear; (0,0),
// (1,0), (0,1) gives 1.
double cross(Vec2 o, Vec2 a, Vec2 b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

}  // namespace

double Vec2::length() const { return std::hypot(x, y); }

Vec2 Vec2::rotated(double radians) const {
  const double c = std::cos(radians), s = std::sin(radians);
  return {x * c - y * s, x * s + y * c};
}

LocalFrame::LocalFrame(LatLon origin)
    : origin_(origin),
      metresPerDegLat_(kMetresPerDegree),
      metresPerDegLon_(kMetresPerDegree * std::cos(origin.lat * std::numbers::pi / 180.0)) {}

Vec2 LocalFrame::toLocal(LatLon p) const {
  return {(p.lon - origin_.lon) * metresPerDegLon_, (p.lat - origin_.lat) * metresPerDegLat_};
}

LatLon LocalFrame::toLatLon(Vec2 v) const {
  return {origin_.lat + v.y / metresPerDegLat_, origin_.lon + v.x / metresPerDegLon_};
}

double distanceM(LatLon a, LatLon b) { return greatCircleMetres(a.lat, a.lon, b.lat, b.lon); }

double distanceToSegmentM(LatLon p, LatLon a, LatLon b) {
  const LocalFrame frame{a};
  const Vec2 pv = frame.toLocal(p), bv = frame.toLocal(b);
  const double len2 = bv.dot(bv);
  // Clamping makes points beyond an end measure to that end; a zero-length segment measures to a.
  const double t = len2 == 0 ? 0 : std::clamp(pv.dot(bv) / len2, 0.0, 1.0);
  return (pv - bv * t).length();
}

bool segmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  const double d1 = cross(a, b, c), d2 = cross(a, b, d);
  const double d3 = cross(c, d, a), d4 = cross(c, d, b);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

std::vector<Vec2> convexHull(std::vector<Vec2> points) {
  std::sort(points.begin(), points.end(),
            [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  if (points.size() < 3) return points;
  std::vector<Vec2> hull(2 * points.size());
  std::size_t k = 0;
  // Builds the lower chain; popping on zero also drops duplicates and collinear points.
  for (const auto& p : points) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  }
  // The upper chain runs back from the second-last point; lower stops it from popping the finished
  // lower chain.
  for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  // The last entry repeats the first. Collinear input leaves two points, so callers must check the
  // size.
  hull.resize(k - 1);
  return hull;
}

}  // namespace zelvora::mapdata::synth
