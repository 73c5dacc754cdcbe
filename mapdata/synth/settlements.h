#pragma once

// The settlements of the synthetic region: every named town and village at its real
// position, plus the unnamed populated points, each with the size of its street network and
// a radius that keeps it clear of its neighbours.

#include <cstdint>
#include <string>
#include <vector>

#include "mapdata/synth/geometry.h"
#include "mapdata/synth/rng.h"
#include "mapdata/synth/sources.h"

namespace zelvora::mapdata::synth {

enum class SettlementKind { kCity, kDistrictSeat, kSubdistrictSeat, kTown, kVillage, kHamlet };

struct Settlement {
  SettlementKind kind = SettlementKind::kVillage;
  LatLon centre;
  std::string nameAr;  // empty for unnamed points
  std::string nameEn;
  std::string districtAr;
  double radiusM = 0;  // nominal radius; the drawn outline reaches at most kOutlineReach times it
  double spacingM = 100;  // distance between parallel streets
};

inline constexpr double kOutlineReach = 1.25;

// The place-name overrides for subdistrict seats whose GeoNames Arabic name belongs to
// another feature are applied here too (see settlements.cpp).
std::vector<Settlement> chooseSettlements(const Sources& sources, Rng& rng);

// The Arabic name a named place is published under.
std::string publishedNameAr(const NamedPlace& place);

}  // namespace zelvora::mapdata::synth
