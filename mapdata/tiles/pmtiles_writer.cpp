/*
 * Builds a whole PMTiles archive in memory as one string. writePmtiles sorts the tiles by id,
 * compresses and deduplicates them into a data section, and records in directory entries where
 * each run of ids lies. buildDirectories then packs the entries into a root, with leaves if the
 * root would be too large. Only when the size of each section is known are the offsets computed
 * and the header written. A failure on the way returns an Error and no partial archive.
 */
#include "mapdata/tiles/pmtiles_writer.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "mapdata/io/gzip.h"
#include "mapdata/tiles/tile_id.h"

namespace zelvora::mapdata {
namespace {

constexpr std::uint8_t kCompressionGzip = 2;
constexpr std::uint8_t kTileTypeMvt = 1;
constexpr std::size_t kFirstLeafSize = 4096;

// Seven bits go into each byte, lowest first, and the high bit marks that more follow: 300 becomes
// 0xac 0x02.
void putVarint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

// Writes the lowest bytes of v, least significant first; the cast drops the higher bits.
void putLe(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

// Rounds to the nearest 1e-7 degree. 180 degrees gives 1800000000, which still fits a signed
// 32-bit number.
std::int32_t e7(double degrees) { return static_cast<std::int32_t>(std::llround(degrees * 1e7)); }

struct Directories {
  std::string root;
  std::string leaves;
};

// The root alone when it fits beside the header in the first request; otherwise leaves of
// growing size until the root that points at them fits.
Result<Directories> buildDirectories(const std::vector<DirectoryEntry>& entries) {
  auto root = gzipCompress(serializeDirectory(entries));
  if (!root) return root.error();
  if (root.value().size() <= kPmtilesRootLimit - kPmtilesHeaderBytes) {
    return Directories{std::move(root).value(), {}};
  }
  // Each pass starts afresh with leaves twice as large, so the root needs about half the entries:
  // 20000 entries make 5 leaves at 4096, then 3 at 8192.
  for (std::size_t leafSize = kFirstLeafSize;; leafSize *= 2) {
    Directories dirs;
    std::vector<DirectoryEntry> rootEntries;
    for (std::size_t i = 0; i < entries.size(); i += leafSize) {
      const auto end =
          entries.begin() + static_cast<std::ptrdiff_t>(std::min(entries.size(), i + leafSize));
      auto leaf =
          gzipCompress(serializeDirectory({entries.begin() + static_cast<std::ptrdiff_t>(i), end}));
      if (!leaf) return leaf.error();
      // The offset counts from the start of the leaves section, so it has to be taken before the
      // leaf is appended.
      rootEntries.push_back({entries[i].tileId, dirs.leaves.size(),
                             static_cast<std::uint32_t>(leaf.value().size()), 0});
      dirs.leaves += leaf.value();
    }
    auto rootBytes = gzipCompress(serializeDirectory(rootEntries));
    if (!rootBytes) return rootBytes.error();
    if (rootBytes.value().size() <= kPmtilesRootLimit - kPmtilesHeaderBytes) {
      dirs.root = std::move(rootBytes).value();
      return dirs;
    }
  }
}

}  // namespace

std::string serializeDirectory(const std::vector<DirectoryEntry>& entries) {
  std::string out;
  putVarint(out, entries.size());
  std::uint64_t lastId = 0;
  for (const auto& e : entries) {
    // Ids are stored as differences, so the entries must ascend by id; a smaller id after a larger
    // one would wrap round to a huge number.
    putVarint(out, e.tileId - lastId);
    lastId = e.tileId;
  }
  for (const auto& e : entries) putVarint(out, e.runLength);
  for (const auto& e : entries) putVarint(out, e.length);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const bool follows =
        i > 0 && entries[i].offset == entries[i - 1].offset + entries[i - 1].length;
    // Zero is reserved for data that starts where the previous entry's data ends, so other offsets
    // are stored plus one. The first entry has no predecessor and is written out in full.
    putVarint(out, follows ? 0 : entries[i].offset + 1);
  }
  return out;
}

Result<std::string> writePmtiles(const std::vector<VectorTile>& tiles,
                                 const ArchiveHeaderFields& fields,
                                 const std::string& metadataJson) {
  struct Keyed {
    std::uint64_t id;
    const VectorTile* tile;
  };
  std::vector<Keyed> order;
  for (const auto& t : tiles) {
    if (t.mvt.empty()) continue;  // a missing tile reads as empty
    // x >> z is non-zero exactly when x is 2^z or more: at zoom 2, column 4 gives 1 and is
    // refused.
    if (t.z < fields.minZoom || t.z > fields.maxZoom || (t.x >> t.z) != 0 || (t.y >> t.z) != 0) {
      return Error{"tile " + std::to_string(t.z) + "/" + std::to_string(t.x) + "/" +
                   std::to_string(t.y) + " lies outside the archive's zooms"};
    }
    order.push_back({zxyToTileId(t.z, t.x, t.y), &t});
  }
  if (order.empty()) return Error{"no tiles to write"};
  std::sort(order.begin(), order.end(), [](const Keyed& a, const Keyed& b) { return a.id < b.id; });
  // Sorting has put equal ids side by side, so comparing neighbours finds every duplicate.
  for (std::size_t i = 1; i < order.size(); ++i) {
    if (order[i].id == order[i - 1].id) return Error{"the same tile is given twice"};
  }

  std::string tileData;
  std::map<std::string, std::uint64_t> offsetOfContent;
  std::vector<DirectoryEntry> entries;
  for (const auto& [id, tile] : order) {
    auto compressed = gzipCompress(tile->mvt);
    if (!compressed) return compressed.error();
    // Contents are compared in compressed form. New content is recorded at the current end of
    // tileData and appended afterwards; for known content try_emplace changes nothing and gives
    // back the earlier offset.
    auto [it, added] = offsetOfContent.try_emplace(std::move(compressed).value(), tileData.size());
    if (added) tileData += it->first;
    const auto length = static_cast<std::uint32_t>(it->first.size());
    // Consecutive ids with the same content share one entry.
    if (!entries.empty() && entries.back().offset == it->second &&
        entries.back().tileId + entries.back().runLength == id) {
      ++entries.back().runLength;
    } else {
      // A gap in the ids also ends a run: after an entry for ids 5 and 6, id 8 gets its own entry
      // even if it shares their offset.
      entries.push_back({id, it->second, length, 1});
    }
  }

  auto dirs = buildDirectories(entries);
  if (!dirs) return dirs.error();
  auto metadata = gzipCompress(metadataJson);
  if (!metadata) return metadata.error();

  // These sums must follow the order in which the sections are appended at the end of this
  // function.
  const std::uint64_t rootOffset = kPmtilesHeaderBytes;
  const std::uint64_t metadataOffset = rootOffset + dirs.value().root.size();
  const std::uint64_t leavesOffset = metadataOffset + metadata.value().size();
  const std::uint64_t tilesOffset = leavesOffset + dirs.value().leaves.size();

  // The header has no padding, and its fields must add up to kPmtilesHeaderBytes, because
  // rootOffset relies on it: 8 + 11 * 8 + 6 + 16 + 1 + 8 = 127.
  std::string out = "PMTiles";
  out.push_back(3);
  putLe(out, rootOffset, 8);
  putLe(out, dirs.value().root.size(), 8);
  putLe(out, metadataOffset, 8);
  putLe(out, metadata.value().size(), 8);
  putLe(out, leavesOffset, 8);
  putLe(out, dirs.value().leaves.size(), 8);
  putLe(out, tilesOffset, 8);
  putLe(out, tileData.size(), 8);
  putLe(out, order.size(), 8);                         // addressed tiles
  putLe(out, entries.size(), 8);                       // tile entries
  putLe(out, offsetOfContent.size(), 8);               // tile contents
  out.push_back(1);                                    // clustered
  out.push_back(static_cast<char>(kCompressionGzip));  // directories and metadata
  out.push_back(static_cast<char>(kCompressionGzip));  // tiles
  out.push_back(static_cast<char>(kTileTypeMvt));
  out.push_back(static_cast<char>(fields.minZoom));
  out.push_back(static_cast<char>(fields.maxZoom));
  putLe(out, static_cast<std::uint32_t>(e7(fields.minLon)), 4);
  putLe(out, static_cast<std::uint32_t>(e7(fields.minLat)), 4);
  putLe(out, static_cast<std::uint32_t>(e7(fields.maxLon)), 4);
  putLe(out, static_cast<std::uint32_t>(e7(fields.maxLat)), 4);
  out.push_back(static_cast<char>(fields.centerZoom));
  putLe(out, static_cast<std::uint32_t>(e7(fields.centerLon)), 4);
  putLe(out, static_cast<std::uint32_t>(e7(fields.centerLat)), 4);
  out += dirs.value().root;
  out += metadata.value();
  out += dirs.value().leaves;
  out += tileData;
  return out;
}

}  // namespace zelvora::mapdata
