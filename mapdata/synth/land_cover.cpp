/*
 * Scatters land use, vegetation and water over the synthetic region as irregular rings, and draws
 * wadis as lines of nodes. Occupied ground is tracked as discs: the settlements go in first, then
 * accepted fields, woods, scrub or reservoirs, so later candidates keep clear of them. addLandUse
 * and addWater each start their own list, so water is not tested against fields or woods.
 */
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "mapdata/synth/region_features.h"

namespace zelvora::mapdata::synth {
namespace {

constexpr double kPi = std::numbers::pi;

struct Disc {
  LatLon centre;
  double radiusM;
};

// An irregular rounded area around a centre.
std::vector<LatLon> blob(LatLon centre, double radiusM, int corners, Rng& rng) {
  // Corners are evenly spaced in angle and only their distance varies, so the outline does not
  // cross itself. A corner can lie up to 15% beyond radiusM: 460 m for a radius of 400. The first
  // point is not repeated at the end.
  const LocalFrame frame{centre};
  const double phase = rng.range(0, 2 * kPi);
  std::vector<LatLon> ring;
  for (int k = 0; k < corners; ++k) {
    const double angle = phase + 2 * kPi * k / corners;
    const double r = radiusM * rng.range(0.75, 1.15);
    ring.push_back(frame.toLatLon(Vec2{r, 0}.rotated(angle)));
  }
  return ring;
}

bool isFree(const std::vector<Disc>& taken, LatLon p, double radiusM) {
  // Discs that just touch count as overlapping; a radius of 0 tests the bare point.
  return std::all_of(taken.begin(), taken.end(),
                     [&](const Disc& d) { return distanceM(d.centre, p) > d.radiusM + radiusM; });
}

std::vector<Disc> settlementDiscs(const std::vector<Settlement>& settlements) {
  std::vector<Disc> discs;
  discs.reserve(settlements.size());
  for (const auto& s : settlements) discs.push_back({s.centre, s.radiusM * kOutlineReach + 60});
  return discs;
}

// A point somewhere in the region's open land (between the given bounds) clear of everything
// taken; none after a number of tries.
std::optional<LatLon> freeSpot(const std::vector<Disc>& taken, double radiusM, LatLon low,
                               LatLon high, Rng& rng) {
  for (int attempt = 0; attempt < 40; ++attempt) {
    // The bounds limit the centre alone, so a shape may reach past them by its radius.
    const LatLon p{rng.range(low.lat, high.lat), rng.range(low.lon, high.lon)};
    if (isFree(taken, p, radiusM)) return p;
  }
  return std::nullopt;
}

}  // namespace

void addLandUse(const std::vector<Settlement>& settlements, const std::vector<TownLayout>& towns,
                const StreetGraph& graph, OsmModel& model, Rng& rng) {
  std::vector<Disc> taken = settlementDiscs(settlements);
  for (std::size_t i = 0; i < settlements.size(); ++i) {
    const auto& s = settlements[i];
    const LocalFrame frame{s.centre};
    // The built-up area: the hull of the streets, widened by a plot's depth.
    std::vector<Vec2> points;
    for (const int v : towns[i].vertices) points.push_back(frame.toLocal(graph.position(v)));
    std::vector<Vec2> hull = convexHull(points);
    std::vector<LatLon> ring;
    // Too few or collinear street vertices enclose no area, so a small blob stands in for the
    // outline.
    if (hull.size() >= 3) {
      // Pushes each hull point 35 m outwards: one at 200 m is scaled by 1.175 to 235 m. Below 35 m
      // the factor stays at 2, which also avoids dividing by zero at the centre.
      for (const auto& p : hull)
        ring.push_back(frame.toLatLon(p * (1 + 35 / std::max(p.length(), 35.0))));
    } else {
      ring = blob(s.centre, 90, 8, rng);
    }
    model.addArea(ring, {{"landuse", "residential"}});

    // These zones lie inside the city's own disc, so they are neither tested against taken nor
    // added to it and may overlap one another. The city then skips the fields.
    if (s.kind == SettlementKind::kCity) {
      model.addArea(blob(s.centre, 0.22 * s.radiusM, 10, rng), {{"landuse", "commercial"}});
      const Vec2 edge = Vec2{0.78 * s.radiusM, 0}.rotated(rng.range(0, 2 * kPi));
      model.addArea(blob(frame.toLatLon(edge), 0.16 * s.radiusM, 9, rng),
                    {{"landuse", "industrial"}});
      for (int k = 0; k < 3; ++k) {
        const Vec2 at = Vec2{rng.range(0.2, 0.6) * s.radiusM, 0}.rotated(rng.range(0, 2 * kPi));
        model.addArea(blob(frame.toLatLon(at), rng.range(60, 120), 8, rng),
                      {{"leisure", "park"}, {"name", "حديقة عامة"}, {"name:en", "Public Garden"}});
      }
      continue;
    }

    // Fields, orchards and vineyards just outside the village.
    const auto fields = 2 + rng.below(5);
    for (std::uint64_t k = 0; k < fields; ++k) {
      const double r = rng.range(150, 480);
      // Puts the field's nominal edge at least 60 m past the outline, matching the margin in
      // settlementDiscs, so rejections come mainly from neighbouring settlements and earlier
      // fields.
      const double away = s.radiusM * kOutlineReach + r + rng.range(60, 500);
      const LatLon at = frame.toLatLon(Vec2{away, 0}.rotated(rng.range(0, 2 * kPi)));
      // A blocked field is dropped without another try, so a settlement can end up with fewer than
      // the 2 to 6 drawn.
      if (!isFree(taken, at, r)) continue;
      taken.push_back({at, r});
      const double pick = rng.uniform();
      // Splits the fields 50% farmland, 30% orchard and 20% vineyard.
      const char* use = pick < 0.5 ? "farmland" : pick < 0.8 ? "orchard" : "vineyard";
      model.addArea(blob(at, r, 12, rng), {{"landuse", use}});
    }
  }

  // Woods in the hills, scrub on the stony plateau of the east.
  for (int k = 0; k < 5; ++k) {
    const double r = rng.range(400, 900);
    // By now taken holds the fields of every settlement, so this must follow the loop above for
    // the woods to avoid them.
    if (auto at = freeSpot(taken, r, {32.35, 36.45}, {32.75, 36.85}, rng)) {
      taken.push_back({*at, r});
      model.addArea(blob(*at, r, 14, rng), {{"natural", "wood"}});
    }
  }
  for (int k = 0; k < 7; ++k) {
    const double r = rng.range(1200, 3000);
    if (auto at = freeSpot(taken, r, {32.35, 36.95}, {33.0, 37.3}, rng)) {
      taken.push_back({*at, r});
      model.addArea(blob(*at, r, 16, rng), {{"natural", "scrub"}});
    }
  }
}

void addWater(const std::vector<Settlement>& settlements, OsmModel& model, Rng& rng) {
  std::vector<Disc> taken = settlementDiscs(settlements);
  for (int k = 0; k < 6; ++k) {
    const double r = rng.range(120, 380);
    if (auto at = freeSpot(taken, r, {32.4, 36.4}, {32.95, 36.9}, rng)) {
      taken.push_back({*at, r});
      model.addArea(blob(*at, r, 12, rng), {{"natural", "water"}, {"water", "reservoir"}});
    }
  }
  // Wadis start on the high ground and wind west; one ends where it would enter a village.
  const std::vector<Disc> villages = settlementDiscs(settlements);
  for (int k = 0; k < 9; ++k) {
    LatLon p{rng.range(32.4, 32.95), rng.range(36.6, 36.95)};
    double heading = kPi + rng.range(-0.5, 0.5);
    const double length = rng.range(6000, 20000);
    std::vector<LatLon> course;
    // One point per 120 m, so a 6000 m course has at most 50; a start inside a settlement gives
    // none.
    for (double run = 0; run < length && isFree(villages, p, 0); run += 120) {
      course.push_back(p);
      heading += rng.range(-0.35, 0.35);
      // Keeps the heading within 0.9 radians of due west, so each step gains at least about 74 m
      // westwards and the course cannot loop back.
      heading = kPi + std::clamp(heading - kPi, -0.9, 0.9);
      p = LocalFrame{p}.toLatLon(Vec2{120, 0}.rotated(heading));
    }
    // A line needs two points; testing before addNode leaves no stray nodes behind.
    if (course.size() < 2) continue;
    std::vector<std::int64_t> refs;
    refs.reserve(course.size());
    for (const auto& c : course) refs.push_back(model.addNode(c));
    model.addWay(std::move(refs), {{"waterway", "stream"}, {"intermittent", "yes"}});
  }
}

}  // namespace zelvora::mapdata::synth
