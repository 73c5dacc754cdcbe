#pragma once

// Reads an OpenStreetMap extract (.osm or .osm.pbf, nodes before ways) into an Extract.

#include <filesystem>

#include "common/result.h"
#include "mapdata/extract/extract.h"

namespace zelvora::mapdata {

Result<Extract> readExtract(const std::filesystem::path& path);

}  // namespace zelvora::mapdata
