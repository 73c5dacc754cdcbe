#pragma once

// Plane geometry for laying out the synthetic region: positions in degrees, and local
// frames in metres east and north of an origin, where streets are drawn.

#include <vector>

namespace zelvora::mapdata::synth {

struct LatLon {
  double lat = 0;
  double lon = 0;
};

struct Vec2 {
  double x = 0;  // metres east
  double y = 0;  // metres north
  Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  Vec2 operator*(double k) const { return {x * k, y * k}; }
  double dot(Vec2 o) const { return x * o.x + y * o.y; }
  double length() const;
  Vec2 rotated(double radians) const;
  Vec2 normal() const { return {-y, x}; }  // left-hand perpendicular, same length
};

// An equirectangular frame around one origin; accurate to well under a metre over the few
// kilometres of a settlement.
class LocalFrame {
 public:
  explicit LocalFrame(LatLon origin);
  Vec2 toLocal(LatLon p) const;
  LatLon toLatLon(Vec2 v) const;

 private:
  LatLon origin_;
  double metresPerDegLat_;
  double metresPerDegLon_;
};

double distanceM(LatLon a, LatLon b);
// Distance in metres from p to the segment a–b (in a frame around a).
double distanceToSegmentM(LatLon p, LatLon a, LatLon b);
// Whether segments a–b and c–d cross at a point inside both (touching ends do not count).
bool segmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d);
// Convex hull in counter-clockwise order, without repeating the first point.
std::vector<Vec2> convexHull(std::vector<Vec2> points);

}  // namespace zelvora::mapdata::synth
