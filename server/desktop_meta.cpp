/*
 * Marks a client page by inserting one tag after its head tag, leaving the rest byte for byte as
 * it came.
 */
#include "server/desktop_meta.h"

#include "server/http_types.h"

namespace zelvora::server {

std::string injectDesktopMetaTag(std::string_view page) {
  // Used for searching only. Lowering swaps single ASCII bytes, so offsets found here also fit the
  // original page, which is what gets copied.
  const std::string lowered = toLower(page);
  if (lowered.find("name=\"zv-desktop\"") != std::string::npos ||
      lowered.find("name='zv-desktop'") != std::string::npos) {
    return std::string(page);
  }
  const auto head = lowered.find("<head");
  if (head == std::string::npos) return std::string(page);
  const auto close = lowered.find('>', head);
  if (close == std::string::npos) return std::string(page);
  std::string marked;
  marked.reserve(page.size() + 5 + kDesktopMetaTag.size());
  marked.append(page.substr(0, close + 1));
  marked.append("\n    ");
  marked.append(kDesktopMetaTag);
  marked.append(page.substr(close + 1));
  return marked;
}

}  // namespace zelvora::server
