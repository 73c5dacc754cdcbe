#pragma once

// The road graph file: the RGF1 layout (big-endian counts, node table, poly table, 21-byte
// edge records), uncompressed. The served file is this, gzip-compressed.

#include <string>

#include "common/result.h"
#include "mapdata/roads/road_graph.h"

namespace zelvora::mapdata {

// Refuses graphs that the client's reader would reject for their size.
Result<std::string> encodeRgf(const RoadGraph& graph);

}  // namespace zelvora::mapdata
