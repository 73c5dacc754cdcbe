#pragma once

// The real data the synthetic extract is laid over: named places (GeoNames), populated-place
// points (UN OCHA), the subdistrict table and the governorate outline.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/result.h"
#include "mapdata/places/admin_table.h"
#include "mapdata/synth/geometry.h"

namespace zelvora::mapdata::synth {

struct NamedPlace {
  std::int64_t id = 0;
  std::string nameAr;
  std::string nameEn;
  std::string districtAr;  // Arabic name of its district ("شهبا")
  LatLon pos;
  int rank = 0;  // 1 city, 2 district seats, 3 subdistrict seats, 4–5 towns and villages, 6+ others
};

struct PopulatedPoint {
  LatLon pos;
  bool inGovernorate = false;
};

struct Sources {
  std::vector<NamedPlace> places;
  std::vector<PopulatedPoint> points;
  std::vector<Subdistrict> subdistricts;
  std::vector<LatLon> governorateRing;  // outer ring, first point not repeated
  std::string governorateNameAr;
  std::string governorateNameEn;
};

// Reads the files below the sources folder (the layout of its README).
Result<Sources> loadSources(const std::filesystem::path& folder);

}  // namespace zelvora::mapdata::synth
