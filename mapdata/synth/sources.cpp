/*
 * Reads two GeoJSON files, a JSON file and a CSV table below one folder and gathers them into a
 * single Sources value. All four are read and parsed before anything is collected, and the first
 * failure ends the load with its Error. The records are then converted strictly: a missing key or
 * a value of the wrong type fails the whole load, so the caller gets either complete data or an
 * Error.
 */
#include "mapdata/synth/sources.h"

#include <nlohmann/json.hpp>

#include "mapdata/io/files.h"

namespace zelvora::mapdata::synth {
namespace {

using nlohmann::json;

Result<json> readJson(const std::filesystem::path& path) {
  auto text = readFile(path);
  if (!text) return text.error();
  // With exceptions switched off, a syntax error yields a discarded value, which becomes an Error
  // naming the path.
  auto doc = json::parse(text.value(), nullptr, false);
  if (doc.is_discarded()) return Error{path.string() + " is not JSON"};
  return doc;
}

}  // namespace

Result<Sources> loadSources(const std::filesystem::path& folder) {
  auto geonames = readJson(folder / "places/geonames-suwayda/places.json");
  if (!geonames) return geonames.error();
  auto ocha = readJson(folder / "places/ocha_populated_places_points.geojson");
  if (!ocha) return ocha.error();
  auto outline = readJson(folder / "boundaries/as-sweida_admin1.geojson");
  if (!outline) return outline.error();
  auto csv = readFile(folder / "admin/as-suwayda_subdistricts.csv");
  if (!csv) return csv.error();
  auto table = parseAdminTable(csv.value());
  if (!table) return table.error();

  try {
    Sources s;
    s.subdistricts = std::move(table).value();
    // Places hold only a district key; the Arabic name is looked up under it, and an unknown key
    // throws in at().
    const auto& districts = geonames.value().at("districts");
    for (const auto& p : geonames.value().at("places")) {
      const std::string district = p.at("district").get<std::string>();
      s.places.push_back({p.at("id").get<std::int64_t>(),
                          p.at("nameAr").get<std::string>(),
                          p.at("nameEn").get<std::string>(),
                          districts.at(district).at("ar").get<std::string>(),
                          {p.at("lat").get<double>(), p.at("lon").get<double>()},
                          p.at("rank").get<int>()});
    }
    for (const auto& f : ocha.value().at("features")) {
      const auto& c = f.at("geometry").at("coordinates");
      // GeoJSON puts longitude first and LatLon latitude, hence index 1 before index 0.
      s.points.push_back({{c.at(1).get<double>(), c.at(0).get<double>()},
                          f.at("properties").at("admin1_pcode_by_polygon") == "SY13"});
    }
    const auto& feature = outline.value().at("features").at(0);
    s.governorateNameAr = feature.at("properties").at("NAME_AR").get<std::string>();
    s.governorateNameEn = feature.at("properties").at("NAME_EN").get<std::string>();
    const auto& ring = feature.at("geometry").at("coordinates").at(0);
    for (const auto& c : ring)
      s.governorateRing.push_back({c.at(1).get<double>(), c.at(0).get<double>()});
    // A square stored as five positions leaves here with four corners.
    if (s.governorateRing.size() > 1) s.governorateRing.pop_back();  // GeoJSON closes rings
    return s;
  } catch (const json::exception& e) {
    return Error{std::string("unexpected source data: ") + e.what()};
  }
}

}  // namespace zelvora::mapdata::synth
