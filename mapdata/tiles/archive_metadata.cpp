/*
 * Turns two JSON texts into the header numbers and the metadata document of an archive. Zooms,
 * bounds and centre come from the settings alone; the other text contributes nothing but its
 * vector_layers value. Failed parses, missing keys and values of the wrong type come back as an
 * Error, not as an exception.
 */
#include "mapdata/tiles/archive_metadata.h"

#include <nlohmann/json.hpp>

namespace zelvora::mapdata {

Result<ArchiveDescription> describeArchive(std::string_view settingsJson,
                                           std::string_view tilemakerMetadataJson) {
  using nlohmann::ordered_json;
  // With exceptions switched off, a failed parse yields a discarded value, which the checks below
  // look for.
  const auto settings = ordered_json::parse(settingsJson, nullptr, false);
  const auto produced = ordered_json::parse(tilemakerMetadataJson, nullptr, false);
  if (settings.is_discarded() || !settings.is_object()) return Error{"settings are not JSON"};
  if (produced.is_discarded() || !produced.contains("vector_layers")) {
    return Error{"tilemaker metadata lacks vector_layers"};
  }
  try {
    ArchiveDescription d;
    const auto& bounds = settings.at("bounds");
    const auto& center = settings.at("center");
    d.header.minZoom = settings.at("minzoom").get<int>();
    d.header.maxZoom = settings.at("maxzoom").get<int>();
    d.header.minLon = bounds.at(0).get<double>();
    d.header.minLat = bounds.at(1).get<double>();
    d.header.maxLon = bounds.at(2).get<double>();
    d.header.maxLat = bounds.at(3).get<double>();
    d.header.centerLon = center.at(0).get<double>();
    d.header.centerLat = center.at(1).get<double>();
    d.header.centerZoom = center.at(2).get<int>();
    // Zoom 31 is the last for which the shift by 2 * z in zxyToTileId stays within 64 bits.
    if (d.header.minZoom < 0 || d.header.minZoom > d.header.maxZoom || d.header.maxZoom > 31) {
      return Error{"settings give impossible zooms"};
    }
    // ordered_json keeps insertion order, so the settings' keys come first; a key they already
    // hold is overwritten in place.
    ordered_json metadata = settings;
    metadata["type"] = "baselayer";
    metadata["format"] = "pbf";
    metadata["vector_layers"] = produced.at("vector_layers");
    d.metadataJson = metadata.dump();
    return d;
  } catch (const ordered_json::exception& e) {
    return Error{std::string("archive settings: ") + e.what()};
  }
}

}  // namespace zelvora::mapdata
