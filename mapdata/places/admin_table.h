#pragma once

// The districts and subdistricts of the region with their centres, from a CSV table with
// the columns name_ar, district_ar, district_en, lat and lon (others are ignored).

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace zelvora::mapdata {

struct Subdistrict {
  std::string nameAr;
  std::string districtAr;
  std::string districtEn;
  double lat = 0;
  double lon = 0;
};

Result<std::vector<Subdistrict>> parseAdminTable(std::string_view csv);

}  // namespace zelvora::mapdata
