#pragma once

// The place list of the region: the cities, towns and villages of the extract with their
// Arabic and English names, position (4 decimals), district and subdistrict.

#include <cstdint>
#include <string>
#include <vector>

#include "common/result.h"
#include "mapdata/extract/extract.h"
#include "mapdata/places/admin_table.h"

namespace zelvora::mapdata {

struct GazetteerPlace {
  std::int64_t osmId = 0;
  std::string nameAr;
  std::string nameEn;
  std::int32_t latE4 = 0;  // degrees × 10^4, truncated
  std::int32_t lonE4 = 0;
  std::string district;     // "منطقة " + the district's Arabic name
  std::string subdistrict;  // Arabic name of the nearest subdistrict centre of that district
  std::string type;         // "city", "town" or "village"
};

// Places come city first, then towns, then villages, each group by Arabic name. A place's
// district is its addr:district tag when that names a district of the table, else the
// district of the nearest subdistrict centre.
Result<std::vector<GazetteerPlace>> buildGazetteer(const std::vector<PlaceNode>& places,
                                                   const std::vector<Subdistrict>& subdistricts);

// UTF-8 JSON array, one place object per line.
std::string gazetteerJson(const std::vector<GazetteerPlace>& places);

}  // namespace zelvora::mapdata
