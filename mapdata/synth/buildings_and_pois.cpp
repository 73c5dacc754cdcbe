/*
 * Fills the synthetic settlements with building outlines and named points of interest, placed
 * against a street graph that must already be laid out. Both entry points pair settlements and
 * towns by index, so the two vectors must run in parallel. Positions are worked out in metres
 * around the settlement's centre and then converted back to degrees. The random draws come from
 * one shared generator, so adding or reordering a draw changes what is generated after it.
 */
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>

#include "mapdata/synth/region_features.h"

namespace zelvora::mapdata::synth {
namespace {

constexpr double kPi = std::numbers::pi;

struct BuiltUp {
  double coverage;  // share of the radius that is built along the streets
  double density;   // chance of a building at each plot
  int rows;         // rows of plots behind each other along a street
};

BuiltUp builtUpOf(SettlementKind kind) {
  switch (kind) {
    case SettlementKind::kCity:
      return {0.95, 0.85, 2};
    case SettlementKind::kDistrictSeat:
      return {0.85, 0.7, 2};
    case SettlementKind::kSubdistrictSeat:
    case SettlementKind::kTown:
      return {0.8, 0.55, 1};
    case SettlementKind::kVillage:
      return {0.75, 0.35, 1};
    case SettlementKind::kHamlet:
      return {0.7, 0.2, 1};
  }
  // Reached for a kind outside the enumerators; zero rows and zero coverage mean no buildings.
  return {0, 0, 0};
}

bool isBuiltAlong(const std::string& highway) {
  return highway == "residential" || highway == "tertiary" || highway == "secondary";
}

struct Poi {
  const char* key;
  const char* value;
  const char* ar;  // "%" stands for the settlement's name
  const char* en;
};

// Business names of the synthetic points of interest.
constexpr std::array<const char*, 6> kTradeNamesAr{"الشفاء", "الأمل", "النور",
                                                   "الرحمة", "الجبل", "السلام"};
// Parallel to kTradeNamesAr: one index picks both spellings, so the two lists must keep the same
// order.
constexpr std::array<const char*, 6> kTradeNamesEn{"Al-Shifa", "Al-Amal",  "Al-Nour",
                                                   "Al-Rahma", "Al-Jabal", "Al-Salam"};

// Order matters, because poiRange grants a settlement a prefix of this table: a village's 3 kinds
// are school, general shop and bakery. A "*" takes a trade name, and its presence also marks the
// kinds that may be repeated within a settlement.
constexpr std::array<Poi, 16> kPois{{
    {"amenity", "school", "مدرسة %", "% School"},
    {"shop", "general", "بقالية *", "* Grocery"},
    {"shop", "bakery", "فرن %", "% Bakery"},
    {"amenity", "pharmacy", "صيدلية *", "* Pharmacy"},
    {"shop", "supermarket", "سوبر ماركت *", "* Supermarket"},
    {"amenity", "clinic", "مستوصف %", "% Clinic"},
    {"amenity", "townhall", "بلدية %", "% Municipality"},
    {"amenity", "post_office", "مركز بريد %", "% Post Office"},
    {"amenity", "police", "مخفر %", "% Police Station"},
    {"shop", "butcher", "ملحمة *", "* Butcher"},
    {"shop", "greengrocer", "خضار وفواكه *", "* Greengrocer"},
    {"amenity", "bank", "المصرف التجاري - فرع %", "Commercial Bank - % Branch"},
    {"amenity", "restaurant", "مطعم *", "* Restaurant"},
    {"amenity", "cafe", "مقهى *", "* Cafe"},
    {"shop", "mobile_phone", "موبايلات *", "* Mobiles"},
    {"amenity", "marketplace", "سوق %", "% Market"},
}};

// How many of the catalogue's first entries a settlement has, and how many points in all.
std::pair<std::size_t, std::uint64_t> poiRange(SettlementKind kind, Rng& rng) {
  switch (kind) {
    case SettlementKind::kCity:
      return {kPois.size(), 90};
    case SettlementKind::kDistrictSeat:
      return {kPois.size(), 20};
    case SettlementKind::kSubdistrictSeat:
      return {12, 10};
    case SettlementKind::kTown:
      return {9, 7};
    case SettlementKind::kVillage:
      // One to three points, which stays within the three kinds, so a village gets no repeats;
      // with one point it has just the school.
      return {3, 1 + rng.below(3)};
    case SettlementKind::kHamlet:
      return {0, 0};
  }
  return {0, 0};
}

std::string fill(const char* pattern, const std::string& place, const char* trade) {
  std::string out;
  // Copying byte by byte keeps UTF-8 Arabic intact, since the ASCII placeholders cannot occur
  // inside a multi-byte character.
  for (const char* c = pattern; *c; ++c) {
    if (*c == '%') {
      out += place;
    } else if (*c == '*') {
      out += trade;
    } else {
      out += *c;
    }
  }
  return out;
}

}  // namespace

void addBuildings(const std::vector<Settlement>& settlements, const std::vector<TownLayout>& towns,
                  const StreetGraph& graph, OsmModel& model, Rng& rng) {
  for (std::size_t i = 0; i < settlements.size(); ++i) {
    const auto& s = settlements[i];
    const BuiltUp built = builtUpOf(s.kind);
    const LocalFrame frame{s.centre};
    for (const int id : towns[i].segments) {
      const Segment& seg = graph.segment(id);
      if (!isBuiltAlong(seg.tags.highway)) continue;
      const Vec2 a = frame.toLocal(graph.position(seg.a));
      const Vec2 b = frame.toLocal(graph.position(seg.b));
      // Both ends must lie inside the built-up share of the radius: with coverage 0.75 and a 200 m
      // radius, a segment reaching past 150 m stays empty.
      if (std::max(a.length(), b.length()) > built.coverage * s.radiusM) continue;
      const Vec2 along = b - a;
      const double length = along.length();
      // For a zero-length segment this is not finite, but the loop below then has no iterations
      // and dir goes unused.
      const Vec2 dir = along * (1 / length);
      // Plots along both sides, clear of the corners where the cross streets run.
      for (double t = 26; t + 26 <= length; t += 24) {
        for (int row = 0; row < built.rows; ++row) {
          for (const double side : {1.0, -1.0}) {
            if (!rng.chance(built.density)) continue;
            const double width = rng.range(9, 15), depth = rng.range(8, 13);
            // The front edge sits 7 m from the street line in the first row and 24 m in the
            // second. With depths up to 13 m, the first row ends by 20 m, so the rows do not
            // touch. A positive side is to the left of a to b.
            const Vec2 front = a + dir * t + dir.normal() * (side * (7 + 17 * row));
            const Vec2 back = dir.normal() * (side * depth);
            const Vec2 half = dir * (width / 2);
            // Corners go along the front edge and return along the back, so the ring runs
            // counter-clockwise on the left side and clockwise on the right.
            model.addArea(
                {frame.toLatLon(front - half), frame.toLatLon(front + half),
                 frame.toLatLon(front + half + back), frame.toLatLon(front - half + back)},
                {{"building", "yes"}});
          }
        }
      }
    }
  }
}

void addPointsOfInterest(const std::vector<Settlement>& settlements,
                         const std::vector<TownLayout>& towns, const StreetGraph& graph,
                         OsmModel& model, Rng& rng) {
  for (std::size_t i = 0; i < settlements.size(); ++i) {
    const auto& s = settlements[i];
    if (s.nameAr.empty()) continue;
    const auto [kinds, count] = poiRange(s.kind, rng);
    const auto& vertices = towns[i].vertices;
    const LocalFrame frame{s.centre};
    // Every settlement first gets one of each kind it has, then more shops and the like.
    std::vector<std::size_t> trades;
    // Kinds named after a trade can recur under different names; those named only after the place,
    // such as the town hall, are left out so that they occur at most once.
    for (std::size_t k = 0; k < kinds; ++k) {
      if (std::string_view(kPois[k].ar).find('*') != std::string_view::npos) trades.push_back(k);
    }
    for (std::uint64_t k = 0; k < count && kinds > 0; ++k) {
      // A city's 90 points are the 16 kinds once each, then 74 picks from trades. That list is
      // non-empty whenever it is drawn from, because the table's second entry already has a "*".
      const Poi& poi = kPois[k < kinds ? k : trades[rng.below(trades.size())]];
      const std::size_t trade = rng.below(kTradeNamesAr.size());
      const std::string ar = fill(poi.ar, s.nameAr, kTradeNamesAr[trade]);
      // Requires the town's layout to have at least one vertex.
      const Vec2 corner = frame.toLocal(graph.position(vertices[rng.below(vertices.size())]));
      // Shifts the point 14 m diagonally off the street vertex, about 9.9 m along each axis, into
      // one of four quadrants.
      const Vec2 at =
          corner + Vec2{14, 0}.rotated(kPi / 4 + kPi / 2 * static_cast<double>(rng.below(4)));
      model.addNode(frame.toLatLon(at),
                    {{poi.key, poi.value},
                     {"name", ar},
                     {"name:ar", ar},
                     {"name:en", fill(poi.en, s.nameEn, kTradeNamesEn[trade])}});
    }
  }
}

}  // namespace zelvora::mapdata::synth
