#pragma once

#include <string_view>

namespace zelvora::server {

inline constexpr std::string_view kNoStore = "no-store, no-cache, must-revalidate";

// Cache-Control for a file name relative to the tree root: the page and its helpers
// are never stored, hashed assets are kept for a year, the rest is revalidated.
std::string_view cacheControlForPath(std::string_view name);

}  // namespace zelvora::server
