#pragma once

// Writes a PMTiles version 3 archive of vector tiles: header, gzip-compressed root directory,
// metadata and leaf directories, then the gzip-compressed tiles in tile-id order (clustered),
// each distinct tile stored once. Empty tiles are left out: readers take a missing tile as
// empty.

#include <cstdint>
#include <string>
#include <vector>

#include "common/result.h"

namespace zelvora::mapdata {

struct VectorTile {
  int z = 0;
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::string mvt;  // uncompressed Mapbox Vector Tile bytes
};

struct ArchiveHeaderFields {
  int minZoom = 0;
  int maxZoom = 14;
  double minLon = 0, minLat = 0, maxLon = 0, maxLat = 0;
  int centerZoom = 0;
  double centerLon = 0, centerLat = 0;
};

inline constexpr std::size_t kPmtilesHeaderBytes = 127;
// Readers fetch the header and root directory with one request of this many bytes.
inline constexpr std::size_t kPmtilesRootLimit = 16384;

Result<std::string> writePmtiles(const std::vector<VectorTile>& tiles,
                                 const ArchiveHeaderFields& fields,
                                 const std::string& metadataJson);

// Directory entries and their encoding, shared with readers in tests.
struct DirectoryEntry {
  std::uint64_t tileId = 0;
  std::uint64_t offset = 0;
  std::uint32_t length = 0;
  std::uint32_t runLength = 0;  // 0: the entry points at a leaf directory
};

std::string serializeDirectory(const std::vector<DirectoryEntry>& entries);

}  // namespace zelvora::mapdata
