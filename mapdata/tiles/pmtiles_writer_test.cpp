/*
 * Checks the archive writer by reading its output back, and tests tile ids, directory encoding,
 * the archive description and the folder reader directly. write() builds an archive with the fixed
 * regionFields() and wraps the bytes in ArchiveReader, which unpacks the directories and follows
 * them down to a tile. The reader looks tiles up with the same zxyToTileId as the writer, so a
 * wrong id could cancel out there; that is why the ids are also compared with fixed values. The
 * folder test works on real files in a temporary directory and removes them at the end.
 */
#include "mapdata/tiles/pmtiles_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "mapdata/io/gzip.h"
#include "mapdata/tiles/archive_metadata.h"
#include "mapdata/tiles/tile_id.h"
#include "mapdata/tiles/tile_tree.h"

namespace zelvora::mapdata {
namespace {

// A small reader of the archive, written from the format's description: header fields,
// directories (root and leaves) and tile lookup.
class ArchiveReader {
 public:
  explicit ArchiveReader(std::string bytes) : bytes_(std::move(bytes)) {}

  // Little-endian, so the highest byte is taken first and pushed up by the ones after it. at()
  // throws beyond the end, so a truncated archive fails the test instead of yielding stray values.
  std::uint64_t u64(std::size_t at) const {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes_.at(at + i));
    return v;
  }
  // Assembled as unsigned so that the shifts never meet a sign bit; the last cast restores
  // negative values.
  std::int32_t i32(std::size_t at) const {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes_.at(at + i));
    return static_cast<std::int32_t>(v);
  }
  int u8(std::size_t at) const { return static_cast<unsigned char>(bytes_.at(at)); }

  // The magic and the version fill bytes 0 to 7; from there each number takes eight bytes, so the
  // positions rise in steps of eight.
  std::uint64_t rootOffset() const { return u64(8); }
  std::uint64_t rootLength() const { return u64(16); }
  std::uint64_t metadataOffset() const { return u64(24); }
  std::uint64_t metadataLength() const { return u64(32); }
  std::uint64_t leavesOffset() const { return u64(40); }
  std::uint64_t leavesLength() const { return u64(48); }
  std::uint64_t tilesOffset() const { return u64(56); }
  std::uint64_t tilesLength() const { return u64(64); }
  std::uint64_t addressedTiles() const { return u64(72); }
  std::uint64_t tileEntries() const { return u64(80); }
  std::uint64_t tileContents() const { return u64(88); }

  std::string section(std::uint64_t offset, std::uint64_t length) const {
    return bytes_.substr(offset, length);
  }

  // Undoes serializeDirectory column by column: the count, then all ids, run lengths, lengths and
  // offsets. The lengths must be known before the offsets, because a stored 0 is resolved from the
  // entry before it.
  std::vector<DirectoryEntry> directory(std::uint64_t offset, std::uint64_t length) const {
    auto raw = gzipDecompress(section(offset, length));
    EXPECT_TRUE(raw.ok());
    const std::string& d = raw.value();
    std::size_t at = 0;
    // Each byte adds seven bits above those already read, until one has its high bit clear.
    auto varint = [&] {
      std::uint64_t v = 0;
      for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(d.at(at++));
        v |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
        if (!(byte & 0x80)) return v;
      }
    };
    std::vector<DirectoryEntry> entries(varint());
    std::uint64_t id = 0;
    // The running sum is both kept in id and stored in the entry: differences 5, 1, 3 become ids
    // 5, 6, 9.
    for (auto& e : entries) e.tileId = id += varint();
    for (auto& e : entries) e.runLength = static_cast<std::uint32_t>(varint());
    for (auto& e : entries) e.length = static_cast<std::uint32_t>(varint());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const std::uint64_t v = varint();
      // With a first length of 10, the stored values 1, 0, 1 become the offsets 0, 10, 0.
      entries[i].offset = (v == 0 && i > 0) ? entries[i - 1].offset + entries[i - 1].length : v - 1;
    }
    // Left-over bytes would mean that writer and reader disagree about the columns.
    EXPECT_EQ(at, d.size());
    return entries;
  }

  // The tile's uncompressed bytes, or none when the archive lacks it.
  std::optional<std::string> tile(int z, std::uint32_t x, std::uint32_t y) const {
    const std::uint64_t id = zxyToTileId(z, x, y);
    std::uint64_t offset = rootOffset(), length = rootLength();
    // A root that holds tiles needs one round, and a root with one level of leaves needs two. The
    // limit ends the walk if directories keep pointing at further directories.
    for (int depth = 0; depth < 4; ++depth) {
      const auto entries = directory(offset, length);
      const DirectoryEntry* found = nullptr;
      // Ids ascend, so the last entry at or below id is the only one that can cover it. If even
      // the first entry lies above id, found stays null.
      for (const auto& e : entries) {
        if (e.tileId > id) break;
        found = &e;
      }
      if (!found) return std::nullopt;
      if (found->runLength == 0) {
        // Leaf offsets count from the leaves section, tile offsets from the tiles section, so each
        // kind needs its own base.
        offset = leavesOffset() + found->offset;
        length = found->length;
        continue;
      }
      // A run ends before tileId + runLength; an id at or past that point lies in a gap, so the
      // archive lacks the tile.
      if (id >= found->tileId + found->runLength) return std::nullopt;
      auto data = gzipDecompress(section(tilesOffset() + found->offset, found->length));
      EXPECT_TRUE(data.ok());
      return data.value();
    }
    ADD_FAILURE() << "directories nest too deep";
    return std::nullopt;
  }

  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// The header test expects these degrees times 1e7, and the error tests depend on the highest zoom
// being 14.
ArchiveHeaderFields regionFields() {
  ArchiveHeaderFields f;
  f.minZoom = 0;
  f.maxZoom = 14;
  f.minLon = 36.2;
  f.minLat = 32.2;
  f.maxLon = 37.35;
  f.maxLat = 33.05;
  f.centerZoom = 9;
  f.centerLon = 36.775;
  f.centerLat = 32.625;
  return f;
}

ArchiveReader write(const std::vector<VectorTile>& tiles, const std::string& metadata = "{}") {
  auto archive = writePmtiles(tiles, regionFields(), metadata);
  EXPECT_TRUE(archive.ok()) << (archive.ok() ? "" : archive.error().message);
  // After a failed write, a header's length of zero bytes stands in, so the reader can still be
  // built; the failure itself is already recorded above.
  return ArchiveReader(archive.ok() ? archive.value() : std::string(127, '\0'));
}

TEST(TileIds, FollowTheHilbertCurveOfEachZoom) {
  // Reference values from the pmtiles JavaScript reader's zxyToTileId.
  struct Case {
    int z;
    std::uint32_t x, y;
    std::uint64_t id;
  };
  // The first id of a zoom is the number of tiles below it: 1 for zoom 1, 1 + 4 = 5 for zoom 2 and
  // 21 for zoom 3, so 63 is position 42 within zoom 3.
  const Case cases[] = {
      {0, 0, 0, 0},
      {1, 0, 0, 1},
      {1, 0, 1, 2},
      {1, 1, 1, 3},
      {1, 1, 0, 4},
      {2, 0, 0, 5},
      {3, 7, 7, 63},
      {9, 307, 206, 308390},
      {12, 3423, 1763, 19078479},
      {14, 9848, 6626, 315791675},
      {20, 612345, 412345, 1290517112189},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zxyToTileId(c.z, c.x, c.y), c.id) << c.z << "/" << c.x << "/" << c.y;
  }
}

TEST(PmtilesHeader, CarriesTheArchiveFieldsInItsFixedLayout) {
  // The two tiles differ in content and their ids are not adjacent, so tiles, entries and contents
  // must all count 2.
  const ArchiveReader a = write({{14, 9848, 6626, "a"}, {0, 0, 0, "world"}}, R"({"name":"x"})");
  const std::string& b = a.bytes();
  EXPECT_EQ(b.substr(0, 7), "PMTiles");
  EXPECT_EQ(a.u8(7), 3);
  EXPECT_EQ(a.rootOffset(), 127u);
  EXPECT_EQ(a.metadataOffset(), a.rootOffset() + a.rootLength());
  EXPECT_EQ(a.leavesOffset(), a.metadataOffset() + a.metadataLength());
  // Two entries fit in the root, so the leaves section is empty and the tiles start at the same
  // offset.
  EXPECT_EQ(a.leavesLength(), 0u);
  EXPECT_EQ(a.tilesOffset(), a.leavesOffset() + a.leavesLength());
  EXPECT_EQ(a.tilesOffset() + a.tilesLength(), b.size());
  EXPECT_EQ(a.addressedTiles(), 2u);
  EXPECT_EQ(a.tileEntries(), 2u);
  EXPECT_EQ(a.tileContents(), 2u);
  EXPECT_EQ(a.u8(96), 1);   // clustered
  EXPECT_EQ(a.u8(97), 2);   // gzip directories and metadata
  EXPECT_EQ(a.u8(98), 2);   // gzip tiles
  EXPECT_EQ(a.u8(99), 1);   // vector tiles
  EXPECT_EQ(a.u8(100), 0);  // min zoom
  EXPECT_EQ(a.u8(101), 14);
  EXPECT_EQ(a.i32(102), 362000000);
  EXPECT_EQ(a.i32(106), 322000000);
  EXPECT_EQ(a.i32(110), 373500000);
  EXPECT_EQ(a.i32(114), 330500000);
  // This single byte sits between the bounds and the centre, which is why the next two numbers
  // start at 119 and 123.
  EXPECT_EQ(a.u8(118), 9);
  EXPECT_EQ(a.i32(119), 367750000);
  EXPECT_EQ(a.i32(123), 326250000);
  auto metadata = gzipDecompress(a.section(a.metadataOffset(), a.metadataLength()));
  ASSERT_TRUE(metadata.ok());
  EXPECT_EQ(metadata.value(), R"({"name":"x"})");
}

TEST(PmtilesTiles, EveryTileReadsBackAndTheDataIsInTileIdOrder) {
  std::vector<VectorTile> tiles;
  for (std::uint32_t x = 0; x < 8; ++x) {
    for (std::uint32_t y = 0; y < 8; ++y) {
      // Each text is unique, so no content is shared and each entry's data must directly follow
      // the data before it. The tiles are given column by column, which is not curve order, so the
      // writer has to sort them.
      tiles.push_back({3, x, y, "tile " + std::to_string(x) + "," + std::to_string(y)});
    }
  }
  const ArchiveReader a = write(tiles);
  for (const auto& t : tiles) EXPECT_EQ(a.tile(t.z, t.x, t.y), t.mvt);
  // This tile has id 85, one past the last id of zoom 3, so it checks that the final run ends
  // where it should.
  EXPECT_EQ(a.tile(4, 0, 0), std::nullopt);
  const auto entries = a.directory(a.rootOffset(), a.rootLength());
  for (std::size_t i = 1; i < entries.size(); ++i) {
    EXPECT_LT(entries[i - 1].tileId, entries[i].tileId);
    EXPECT_EQ(entries[i].offset, entries[i - 1].offset + entries[i - 1].length);  // clustered
  }
}

TEST(PmtilesTiles, SameContentIsStoredOnceAndNeighboursShareARun) {
  // Ids 1, 2, 3, 4 are the four tiles of zoom 1 (0,0), (0,1), (1,1), (1,0).
  const ArchiveReader a =
      write({{1, 0, 0, "sea"}, {1, 0, 1, "sea"}, {1, 1, 1, "land"}, {1, 1, 0, "sea"}});
  // Ids 1 and 2 form one run of "sea", id 3 is "land", and id 4 is "sea" again but cut off from
  // the run: four tiles, three entries, two contents.
  EXPECT_EQ(a.addressedTiles(), 4u);
  EXPECT_EQ(a.tileContents(), 2u);
  EXPECT_EQ(a.tileEntries(), 3u);
  const auto entries = a.directory(a.rootOffset(), a.rootLength());
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].runLength, 2u);
  EXPECT_EQ(entries[2].offset, entries[0].offset);
  EXPECT_EQ(a.tile(1, 1, 0), "sea");
  EXPECT_EQ(a.tile(1, 0, 1), "sea");
  EXPECT_EQ(a.tile(1, 1, 1), "land");
}

TEST(PmtilesTiles, EmptyTilesAreLeftOut) {
  const ArchiveReader a = write({{2, 1, 1, ""}, {2, 2, 2, "x"}});
  EXPECT_EQ(a.addressedTiles(), 1u);
  // The missing tile has id 7, below the 13 of the only entry, so the lookup finds no entry at
  // all.
  EXPECT_EQ(a.tile(2, 1, 1), std::nullopt);
}

TEST(PmtilesDirectories, TooManyEntriesForTheFirstRequestGoToLeaves) {
  // Scattered ids and uneven lengths, so that the directory does not compress away.
  std::vector<VectorTile> tiles;
  // The fixed seed gives the same tiles on each run.
  std::uint64_t lcg = 12345;
  std::map<std::pair<std::uint32_t, std::uint32_t>, bool> used;
  while (tiles.size() < 20'000) {
    lcg = lcg * 6364136223846793005ull + 1442695040888963407ull;
    // The column takes bits 20 to 29 and the row bits 40 to 49, because the lowest bits of a
    // generator like this repeat after short periods.
    const auto x = static_cast<std::uint32_t>((lcg >> 20) % 1024);
    const auto y = static_cast<std::uint32_t>((lcg >> 40) % 1024);
    // writePmtiles refuses a tile given twice, so places already drawn are skipped. There are
    // 1048576 places for 20000 tiles, so the loop rarely has to draw again.
    if (used[{x, y}]) continue;
    used[{x, y}] = true;
    // x * 1024 + y differs for each place, so no two tiles share content; the 1 to 50 letters
    // before it make the lengths uneven.
    tiles.push_back(
        {10, x, y, std::string(1 + (lcg >> 33) % 50, 'a') + std::to_string(x * 1024 + y)});
  }
  const ArchiveReader a = write(tiles);
  EXPECT_GT(a.leavesLength(), 0u);
  EXPECT_LE(a.rootOffset() + a.rootLength(), kPmtilesRootLimit);
  // Once there are leaves, the root holds pointers only and no tile entries.
  for (const auto& e : a.directory(a.rootOffset(), a.rootLength())) EXPECT_EQ(e.runLength, 0u);
  // Each lookup unpacks its directories anew, so a sample of 207 tiles spread over the list is
  // checked instead of all of them.
  for (std::size_t i = 0; i < tiles.size(); i += 97) {
    EXPECT_EQ(a.tile(10, tiles[i].x, tiles[i].y), tiles[i].mvt);
  }
  EXPECT_EQ(a.addressedTiles(), tiles.size());
}

TEST(PmtilesDirectories, SerializeAsVarintColumnsWithOffsetsRunningOn) {
  // The third entry goes back to the first one's data, so its offset does not follow on and is
  // written as 0 + 1.
  const std::string bytes = serializeDirectory({{5, 0, 10, 1}, {6, 10, 5, 2}, {9, 0, 10, 1}});
  // The length 13 is passed because the bytes include a zero, at which a string built from the
  // bare literal would end.
  EXPECT_EQ(bytes, std::string("\x03"           // entries
                               "\x05\x01\x03"   // ids as differences
                               "\x01\x02\x01"   // run lengths
                               "\x0a\x05\x0a"   // lengths
                               "\x01\x00\x01",  // offsets: +1, 0 = right after the last one
                               13));
}

TEST(PmtilesErrors, RefuseTilesTheHeaderWouldNotCover) {
  // In turn: no tiles at all, a zoom above 14, column 4 at zoom 2 where columns end at 3, and one
  // place given twice with different content.
  EXPECT_FALSE(writePmtiles({}, regionFields(), "{}").ok());
  EXPECT_FALSE(writePmtiles({{15, 0, 0, "x"}}, regionFields(), "{}").ok());
  EXPECT_FALSE(writePmtiles({{2, 4, 0, "x"}}, regionFields(), "{}").ok());
  EXPECT_FALSE(writePmtiles({{2, 1, 1, "x"}, {2, 1, 1, "y"}}, regionFields(), "{}").ok());
}

// The archive description -----------------------------------------------------------------

constexpr const char* kSettings = R"({"name":"Region","attribution":"Synthetic","minzoom":0,
  "maxzoom":14,"bounds":[36.2,32.2,37.35,33.05],"center":[36.775,32.625,9]})";
// These bounds differ from those in kSettings, so taking them from the wrong source would show.
constexpr const char* kProduced =
    R"({"bounds":[0,0,1,1],"vector_layers":[{"id":"streets","fields":{"kind":"String"}}]})";

TEST(ArchiveDescription, TakesHeaderFieldsFromTheSettingsAndLayersFromTilemaker) {
  auto d = describeArchive(kSettings, kProduced);
  ASSERT_TRUE(d.ok()) << d.error().message;
  EXPECT_EQ(d.value().header.maxZoom, 14);
  EXPECT_DOUBLE_EQ(d.value().header.minLon, 36.2);
  EXPECT_DOUBLE_EQ(d.value().header.maxLat, 33.05);
  EXPECT_EQ(d.value().header.centerZoom, 9);
  EXPECT_DOUBLE_EQ(d.value().header.centerLon, 36.775);
  // The whole text is compared, so key order counts too: the settings' keys as given, then type,
  // format and vector_layers.
  EXPECT_EQ(d.value().metadataJson,
            R"({"name":"Region","attribution":"Synthetic","minzoom":0,"maxzoom":14,)"
            R"("bounds":[36.2,32.2,37.35,33.05],"center":[36.775,32.625,9],"type":"baselayer",)"
            R"("format":"pbf","vector_layers":[{"id":"streets","fields":{"kind":"String"}}]})");
}

TEST(ArchiveDescription, RejectsIncompleteInputs) {
  // In turn: settings that do not parse, no layer list, no bounds or centre, and a lowest zoom
  // above the highest.
  EXPECT_FALSE(describeArchive("not json", kProduced).ok());
  EXPECT_FALSE(describeArchive(kSettings, R"({"bounds":[]})").ok());
  EXPECT_FALSE(describeArchive(R"({"minzoom":0,"maxzoom":14})", kProduced).ok());
  EXPECT_FALSE(
      describeArchive(R"({"minzoom":5,"maxzoom":4,"bounds":[0,0,1,1],"center":[0,0,0]})", kProduced)
          .ok());
}

// Reading tilemaker's folder ---------------------------------------------------------------

TEST(TileTree, ReadsEveryZxyFileAndSkipsTheMetadata) {
  const auto root =
      std::filesystem::temp_directory_path() / ("zv-mapdata-tiles-" + std::to_string(::getpid()));
  // The process id keeps runs at the same time apart, and a folder left by an earlier process with
  // the same id is cleared first.
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "14" / "9848");
  std::filesystem::create_directories(root / "3" / "4");
  std::ofstream(root / "14" / "9848" / "6626.pbf") << "deep";
  std::ofstream(root / "3" / "4" / "3.pbf") << "wide";
  std::ofstream(root / "metadata.json") << "{}";
  auto tiles = readTileTree(root);
  ASSERT_TRUE(tiles.ok()) << tiles.error().message;
  std::map<std::string, std::string> found;
  // Directory listings come in no fixed order, so the tiles are gathered in a map before
  // comparing.
  for (const auto& t : tiles.value()) {
    found[std::to_string(t.z) + "/" + std::to_string(t.x) + "/" + std::to_string(t.y)] = t.mvt;
  }
  EXPECT_EQ(found,
            (std::map<std::string, std::string>{{"14/9848/6626", "deep"}, {"3/4/3", "wide"}}));

  // A stray file inside a column folder is an error, unlike metadata.json at the top, which is
  // skipped.
  std::ofstream(root / "3" / "4" / "notes.txt") << "?";
  EXPECT_FALSE(readTileTree(root).ok());
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace zelvora::mapdata
