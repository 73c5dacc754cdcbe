/*
 * Adds a tile's position on the Hilbert curve, found quadrant by quadrant, to the number of tiles
 * in lower zooms.
 */
#include "mapdata/tiles/tile_id.h"

#include <utility>

namespace zelvora::mapdata {

std::uint64_t zxyToTileId(int z, std::uint32_t x, std::uint32_t y) {
  // Tiles of zooms 0 … z-1 number (4^z - 1) / 3.
  const std::uint64_t before = ((std::uint64_t{1} << (2 * z)) - 1) / 3;
  const std::uint64_t n = std::uint64_t{1} << z;
  std::uint64_t tx = x, ty = y, d = 0;
  for (std::uint64_t s = n / 2; s > 0; s /= 2) {
    const std::uint64_t rx = (tx & s) ? 1 : 0;
    const std::uint64_t ry = (ty & s) ? 1 : 0;
    // The quadrants (0,0), (0,1), (1,1), (1,0) score 0, 1, 2, 3, each worth s * s tiles.
    d += s * s * ((3 * rx) ^ ry);
    if (ry == 0) {
      if (rx == 1) {
        tx = n - 1 - tx;
        ty = n - 1 - ty;
      }
      std::swap(tx, ty);
    }
  }
  return before + d;
}

}  // namespace zelvora::mapdata
