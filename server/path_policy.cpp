/*
 * Turns a request target into a path and classifies it by text alone. The intended order is
 * decode, look for ".." segments, clean, then test against the blocked and no-fallback lists.
 * Cleaning removes the ".." segments, so that check has to come before it.
 */
#include "server/path_policy.h"

#include <array>
#include <vector>

#include "common/http/percent_decoding.h"
#include "server/http_types.h"

namespace zelvora::server {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// True when the lower-cased path is the folder itself or lies below it.
bool isAtOrBelow(std::string_view path, std::string_view folder) {
  return path == folder ||
         (startsWith(path, folder) && path.size() > folder.size() && path[folder.size()] == '/');
}

}  // namespace

std::optional<std::string> decodedTargetPath(std::string_view target) {
  // The query is cut before decoding, so an escaped question mark (%3F) stays part of the path.
  std::string_view path = target.substr(0, target.find('?'));
  if (!path.empty() && path.front() != '/') {
    const auto scheme = path.find("://");
    if (scheme == std::string_view::npos) return std::nullopt;
    const std::string_view name = path.substr(0, scheme);
    if (!equalsIgnoreCase(name, "http") && !equalsIgnoreCase(name, "https")) return std::nullopt;
    const auto slash = path.find('/', scheme + 3);
    path = slash == std::string_view::npos ? std::string_view("/") : path.substr(slash);
  }
  if (path.empty()) return std::nullopt;
  // NUL bytes pass: the server refuses them together with the other unservable paths.
  return http::percentDecode(path, {.keepNul = true});
}

bool hasDotDotSegment(std::string_view path) {
  std::size_t start = 0;
  while (true) {
    const auto end = path.find('/', start);
    if (path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start) ==
        "..") {
      return true;
    }
    if (end == std::string_view::npos) return false;
    start = end + 1;
  }
}

std::string cleanPath(std::string_view path) {
  std::vector<std::string_view> segments;
  std::size_t start = 0;
  // The bound includes path.size() so that a path ending in a slash, or an empty one, still yields
  // its last empty segment; the next start is past the end and stops the loop.
  while (start <= path.size()) {
    auto end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view segment = path.substr(start, end - start);
    if (segment == "..") {
      // Climbing above the root is ignored: "/../.." leaves no segments and becomes "/".
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  std::string cleaned;
  for (const auto segment : segments) {
    cleaned += '/';
    cleaned += segment;
  }
  return cleaned.empty() ? "/" : cleaned;
}

bool isHardBlockedPath(std::string_view path) {
  const std::string lowered = toLower(path);
  // The first test is a bare prefix, so "/portal-administrator" is blocked too. The downloads test
  // needs an exact name or a slash, which lets "/downloadsX" through.
  return startsWith(lowered, "/portal-admin") || lowered == "/downloads" ||
         startsWith(lowered, "/downloads/") || lowered == "/_headers";
}

bool isNoSpaFallbackPath(std::string_view path) {
  if (isHardBlockedPath(path)) return true;
  const std::string lowered = toLower(path);
  static constexpr std::array<std::string_view, 3> kFolders = {"/assets", "/map", "/icons"};
  // Matching stops at a folder boundary: "/map" and "/map/x" qualify, "/mapx/route" does not.
  for (const auto folder : kFolders) {
    if (isAtOrBelow(lowered, folder)) return true;
  }
  return false;
}

}  // namespace zelvora::server
