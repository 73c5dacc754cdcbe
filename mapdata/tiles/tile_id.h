#pragma once

// Tile identifiers of PMTiles version 3: tiles of lower zooms first, and within one zoom the
// position of (x, y) along a Hilbert curve, so that neighbouring tiles sit close in the file.

#include <cstdint>

namespace zelvora::mapdata {

inline constexpr int kMaxTileZoom = 31;

std::uint64_t zxyToTileId(int z, std::uint32_t x, std::uint32_t y);

}  // namespace zelvora::mapdata
