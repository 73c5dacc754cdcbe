#pragma once

// The tree the end-to-end test and the benchmark serve: a few page files, a hashed
// asset, a blocked download and a map archive of several megabytes whose every byte
// can be recomputed from its offset.

#include <cstdint>
#include <string_view>

namespace zelvora::fixture {

inline constexpr std::uint64_t kArchiveSize = 2'831'155;  // about 2.7 MB
inline constexpr std::string_view kArchiveName = "map/region.pmtiles";
inline constexpr std::string_view kAssetName = "assets/app-3f9a1c.js";

inline char archiveByte(std::uint64_t offset) {
  return static_cast<char>((offset * 131 + (offset >> 9)) & 0xFF);
}

}  // namespace zelvora::fixture
