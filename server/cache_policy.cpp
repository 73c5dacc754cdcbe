/*
 * Picks a Cache-Control value from the lowered name; exact names are tested first, and the
 * "assets/" prefix matches only a path without a leading slash.
 */
#include "server/cache_policy.h"

#include <string>

#include "server/http_types.h"

namespace zelvora::server {

std::string_view cacheControlForPath(std::string_view name) {
  const std::string lowered = toLower(name);
  if (lowered == "sw.js" || lowered == "404.html" || lowered == "index.html" ||
      lowered == "registersw.js" || lowered.ends_with(".webmanifest")) {
    return kNoStore;
  }
  if (lowered.starts_with("assets/")) return "public, max-age=31536000, immutable";
  return "no-cache";
}

}  // namespace zelvora::server
