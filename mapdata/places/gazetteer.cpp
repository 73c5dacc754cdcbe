/*
 * Filters place nodes down to named settlements, gives each a district and subdistrict, sorts them
 * and writes them as JSON. The district is settled first, and the nearest centre is then sought
 * among that district's own subdistricts, so the two always agree. Distances use the stored seven
 * decimals, while the output position is cut to four.
 */
#include "mapdata/places/gazetteer.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "mapdata/geo/sphere.h"

namespace zelvora::mapdata {
namespace {

constexpr std::string_view kDistrictPrefix = "منطقة ";

int typeRank(std::string_view type) {
  if (type == "city") return 0;
  if (type == "town") return 1;
  return 2;
}

bool isGazetteerType(std::string_view place) {
  return place == "city" || place == "town" || place == "village";
}

// Returns null for an empty list, and buildGazetteer dereferences the result, so its lists must
// not be empty. On equal distances the strict comparison keeps the earlier table row.
const Subdistrict* nearest(const std::vector<const Subdistrict*>& candidates, double lat,
                           double lon) {
  const Subdistrict* best = nullptr;
  double bestM = std::numeric_limits<double>::infinity();
  for (const auto* s : candidates) {
    const double m = greatCircleMetres(lat, lon, s->lat, s->lon);
    if (m < bestM) {
      bestM = m;
      best = s;
    }
  }
  return best;
}

std::optional<std::string> districtNamed(const std::vector<Subdistrict>& table,
                                         std::string_view tag) {
  // A table row may have an empty English district name, which an empty tag would otherwise match.
  if (tag.empty()) return std::nullopt;
  for (const auto& s : table) {
    if (tag == s.districtAr || tag == s.districtEn ||
        tag == std::string(kDistrictPrefix) + s.districtAr) {
      return s.districtAr;
    }
  }
  return std::nullopt;
}

}  // namespace

Result<std::vector<GazetteerPlace>> buildGazetteer(const std::vector<PlaceNode>& places,
                                                   const std::vector<Subdistrict>& subdistricts) {
  if (subdistricts.empty()) return Error{"no subdistricts to assign places to"};
  std::vector<const Subdistrict*> all;
  all.reserve(subdistricts.size());
  for (const auto& s : subdistricts) all.push_back(&s);

  std::vector<GazetteerPlace> out;
  for (const auto& p : places) {
    if (!isGazetteerType(p.place)) continue;
    const std::string& nameAr = p.nameAr.empty() ? p.name : p.nameAr;
    if (nameAr.empty()) continue;
    GazetteerPlace g;
    g.osmId = p.id;
    g.nameAr = nameAr;
    g.nameEn = p.nameEn;
    // Integer division cuts toward zero: 327089600 / 1000 gives 327089, where rounding would give
    // 327090.
    g.latE4 = p.latE7 / 1000;
    g.lonE4 = p.lonE7 / 1000;
    g.type = p.place;
    if (g.latE4 == 0 && g.lonE4 == 0) continue;

    const double lat = p.latE7 / 1e7, lon = p.lonE7 / 1e7;
    // The argument of value_or is evaluated even when the tag matches, so this relies on the check
    // for an empty table above.
    const std::string district =
        districtNamed(subdistricts, p.district).value_or(nearest(all, lat, lon)->districtAr);
    std::vector<const Subdistrict*> ofDistrict;
    for (const auto* s : all) {
      // At least one row matches, because district was copied from a row of this same table.
      if (s->districtAr == district) ofDistrict.push_back(s);
    }
    g.district = std::string(kDistrictPrefix) + district;
    g.subdistrict = nearest(ofDistrict, lat, lon)->nameAr;
    out.push_back(std::move(g));
  }
  std::sort(out.begin(), out.end(), [](const GazetteerPlace& a, const GazetteerPlace& b) {
    const int ra = typeRank(a.type), rb = typeRank(b.type);
    if (ra != rb) return ra < rb;
    if (a.nameAr != b.nameAr) return a.nameAr < b.nameAr;
    // The id settles equal names, so the order does not depend on the input order.
    return a.osmId < b.osmId;
  });
  return out;
}

std::string gazetteerJson(const std::vector<GazetteerPlace>& places) {
  std::string out = "[";
  for (std::size_t i = 0; i < places.size(); ++i) {
    const auto& p = places[i];
    nlohmann::ordered_json o;
    o["nameAr"] = p.nameAr;
    o["nameEn"] = p.nameEn;
    o["lat"] = p.latE4 / 1e4;
    o["lon"] = p.lonE4 / 1e4;
    o["district"] = p.district;
    o["subdistrict"] = p.subdistrict;
    o["type"] = p.type;
    // The separator goes before each object but the first, which leaves no trailing comma.
    out += i == 0 ? "\n" : ",\n";
    out += o.dump();
  }
  out += "\n]\n";
  return out;
}

}  // namespace zelvora::mapdata
