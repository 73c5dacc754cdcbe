#pragma once

#include <string>
#include <string_view>

namespace zelvora::server {

// The marker by which the client page knows it runs under the desktop host.
inline constexpr std::string_view kDesktopMetaTag = "<meta name=\"zv-desktop\" content=\"1\" />";

// The page with the marker right after its head tag; unchanged when it already carries
// the marker or has no head tag.
std::string injectDesktopMetaTag(std::string_view page);

}  // namespace zelvora::server
