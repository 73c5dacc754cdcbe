#pragma once

// Writes the model as an .osm.pbf file: nodes, then ways, then relations, without object
// metadata or times, so that the same model always gives the same bytes.

#include <filesystem>

#include "common/result.h"
#include "mapdata/synth/osm_model.h"

namespace zelvora::mapdata::synth {

struct ExtractBounds {
  double minLon, minLat, maxLon, maxLat;
};

Result<Ok> writeOsmPbf(const OsmModel& model, const ExtractBounds& bounds,
                       const std::filesystem::path& path);

}  // namespace zelvora::mapdata::synth
