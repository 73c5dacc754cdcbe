#pragma once

// Which request paths the asset server may serve, decided on text alone.

#include <optional>
#include <string>
#include <string_view>

namespace zelvora::server {

// The percent-decoded path of a request target (origin form "/p?q" or absolute form
// "http://host/p"); none when the target has no path or carries a malformed escape.
std::optional<std::string> decodedTargetPath(std::string_view target);

// True when any "/"-separated segment (empty ones included) is exactly "..".
bool hasDotDotSegment(std::string_view path);

// Lexical cleaning of "/" + path: repeated slashes collapse, "." segments go, ".."
// climbs, a trailing slash goes; the result starts with "/".
std::string cleanPath(std::string_view path);

// The following take a cleaned path.
bool isHardBlockedPath(std::string_view path);
bool isNoSpaFallbackPath(std::string_view path);

}  // namespace zelvora::server
