#pragma once

// Reads the tiles that tilemaker writes into a folder, one file <z>/<x>/<y>.pbf per tile
// (uncompressed, x and y counted from the north-west).

#include <filesystem>
#include <vector>

#include "common/result.h"
#include "mapdata/tiles/pmtiles_writer.h"

namespace zelvora::mapdata {

Result<std::vector<VectorTile>> readTileTree(const std::filesystem::path& root);

}  // namespace zelvora::mapdata
