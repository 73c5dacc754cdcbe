#include "mapdata/synth/settlements.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zelvora::mapdata::synth {
namespace {

// Two subdistrict seats carry, in GeoNames, the Arabic name of a different feature (their
// English names and the subdistrict table agree on the seat's real name).
struct NameOverride {
  std::int64_t geonameId;
  const char* nameAr;
};
constexpr NameOverride kSeatNames[] = {
    {172441, "المزرعة"},  // GeoNames: "السجن", the town's former name
    {5174, "العريقة"},    // GeoNames: "تل عمار"
};

// Unnamed populated points closer than this to a named place are that place.
constexpr double kSamePointM = 1200;
// Gap left between the outlines of neighbouring settlements.
constexpr double kClearanceM = 120;
constexpr double kMinRadiusM = 90;

struct Size {
  double nodes;    // street vertices wanted
  double spacing;  // metres between parallel streets
};

Size sizeOf(SettlementKind kind, Rng& rng) {
  switch (kind) {
    case SettlementKind::kCity:
      return {2300, 105};
    case SettlementKind::kDistrictSeat:
      return {560, 100};
    case SettlementKind::kSubdistrictSeat:
      return {rng.range(240, 320), 95};
    case SettlementKind::kTown:
      return {rng.range(170, 220), 95};
    case SettlementKind::kVillage:
      // Village sizes spread like real ones: most small, a few large.
      return {std::exp(rng.range(std::log(28.0), std::log(125.0))), 90};
    case SettlementKind::kHamlet:
      return {rng.range(15, 45), 85};
  }
  return {40, 90};
}

SettlementKind kindOfRank(int rank) {
  if (rank == 1) return SettlementKind::kCity;
  if (rank == 2) return SettlementKind::kDistrictSeat;
  if (rank == 3) return SettlementKind::kSubdistrictSeat;
  if (rank == 4) return SettlementKind::kTown;
  return SettlementKind::kVillage;
}

}  // namespace

std::string publishedNameAr(const NamedPlace& place) {
  for (const auto& o : kSeatNames) {
    if (o.geonameId == place.id) return o.nameAr;
  }
  return place.nameAr;
}

std::vector<Settlement> chooseSettlements(const Sources& sources, Rng& rng) {
  std::vector<Settlement> all;
  // Places of ranks 1–5 are settlements, most important first (the sources list them by rank).
  for (const auto& p : sources.places) {
    if (p.rank > 5) continue;
    Settlement s;
    s.kind = kindOfRank(p.rank);
    s.centre = p.pos;
    s.nameAr = publishedNameAr(p);
    s.nameEn = p.nameEn;
    s.districtAr = p.districtAr;
    all.push_back(std::move(s));
  }
  for (const auto& point : sources.points) {
    const bool known = std::any_of(all.begin(), all.end(), [&](const Settlement& s) {
      return distanceM(s.centre, point.pos) < kSamePointM;
    });
    if (known) continue;
    Settlement s;
    // The points west of the governorate are the villages of the neighbouring plain.
    s.kind = point.inGovernorate ? SettlementKind::kHamlet : SettlementKind::kVillage;
    s.centre = point.pos;
    all.push_back(std::move(s));
  }

  // Radii in order of importance, larger first within a kind: each settlement takes what its
  // size asks for as far as the ones placed before leave room; one left without room lies
  // inside a larger neighbour and has no street network of its own.
  std::vector<Size> sizes;
  sizes.reserve(all.size());
  for (auto& s : all) sizes.push_back(sizeOf(s.kind, rng));
  std::vector<std::size_t> order(all.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (all[a].kind != all[b].kind) return all[a].kind < all[b].kind;
    return sizes[a].nodes > sizes[b].nodes;
  });
  std::vector<Settlement> placed;
  for (const std::size_t i : order) {
    Settlement s = all[i];
    s.spacingM = sizes[i].spacing;
    double r = sizes[i].spacing * std::sqrt(sizes[i].nodes / std::numbers::pi);
    for (const auto& other : placed) {
      const double room =
          distanceM(s.centre, other.centre) - kClearanceM - other.radiusM * kOutlineReach;
      r = std::min(r, room / kOutlineReach);
    }
    if (r < kMinRadiusM) continue;
    s.radiusM = r;
    placed.push_back(std::move(s));
  }
  return placed;
}

}  // namespace zelvora::mapdata::synth
