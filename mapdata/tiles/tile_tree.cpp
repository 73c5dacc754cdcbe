/*
 * Walks a folder tree three levels deep and returns the bytes of each tile file with the zoom,
 * column and row taken from its path. Top-level entries that are not numbered folders are skipped,
 * while an unexpected entry below them ends the read with an Error. Tiles come in listing order,
 * so callers must not expect them sorted.
 */
#include "mapdata/tiles/tile_tree.h"

#include <charconv>
#include <optional>
#include <string>
#include <system_error>

#include "mapdata/io/files.h"

namespace zelvora::mapdata {
namespace {

// The whole name must be decimal digits that fit 32 bits: "3a", "-1" and an empty name give none.
std::optional<std::uint32_t> number(const std::string& text) {
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

Result<std::vector<VectorTile>> readTileTree(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<VectorTile> tiles;
  for (const auto& zoomDir : fs::directory_iterator(root, ec)) {
    const auto z = number(zoomDir.path().filename().string());
    if (!zoomDir.is_directory() || !z) continue;  // metadata.json sits beside the zoom folders
    for (const auto& columnDir : fs::directory_iterator(zoomDir.path(), ec)) {
      const auto x = number(columnDir.path().filename().string());
      if (!columnDir.is_directory() || !x) return Error{"unexpected " + columnDir.path().string()};
      for (const auto& file : fs::directory_iterator(columnDir.path(), ec)) {
        const auto y =
            file.path().extension() == ".pbf" ? number(file.path().stem().string()) : std::nullopt;
        if (!file.is_regular_file() || !y) return Error{"unexpected " + file.path().string()};
        auto bytes = readFile(file.path());
        if (!bytes) return bytes.error();
        tiles.push_back({static_cast<int>(*z), *x, *y, std::move(bytes).value()});
      }
      // A folder that cannot be opened gives an empty loop and sets ec; leaving at once keeps the
      // next listing from resetting it.
      if (ec) break;
    }
    if (ec) break;
  }
  if (ec) return Error{"cannot list " + root.string() + ": " + ec.message()};
  return tiles;
}

}  // namespace zelvora::mapdata
