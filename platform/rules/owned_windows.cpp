/*
 * Narrows top-level windows to those of owned processes and picks one, and decodes the raw job
 * query into process ids. Consider filters each window as it arrives and Best chooses among those
 * kept, so the order of the Consider calls decides between equals.
 */
#include "platform/rules/owned_windows.h"

#include <algorithm>

#include "platform/rules/text.h"

namespace zelvora::platform {

namespace {

// Starts from the last byte so that the first ends up lowest: bytes 00 02 give 0x200.
std::uint64_t readLittleEndian(std::span<const std::byte> bytes) {
  std::uint64_t value = 0;
  for (std::size_t i = bytes.size(); i-- > 0;) {
    value = (value << 8) | std::to_integer<std::uint64_t>(bytes[i]);
  }
  return value;
}

}  // namespace

bool isOwnedAppWindowCandidate(std::string_view className, std::string_view title,
                               std::uint32_t pid, const PidSet& owned) {
  // Folder windows of the shell are never the browser's.
  if (className == "CabinetWClass" || className == "ExploreWClass") return false;
  return className.starts_with(kBrowserWindowClassPrefix) && !trimSpace(title).empty() &&
         owned.contains(pid);
}

void OwnedWindowSearch::Consider(WindowHandle window, std::string_view className,
                                 std::string_view title, std::uint32_t pid) {
  if (!isOwnedAppWindowCandidate(className, title, pid, owned_)) return;
  found_.push_back(window);
  // Set once, since 0 stands for none yet; later main windows only join found_.
  if (preferred_ == 0 && className == kPreferredWindowClass) preferred_ = window;
}

WindowHandle OwnedWindowSearch::Best() const {
  if (preferred_ != 0) return preferred_;
  return found_.empty() ? 0 : found_.front();
}

std::vector<std::uint32_t> parseJobProcessIdList(std::span<const std::byte> buffer) {
  if (buffer.size() < 8) return {};
  const auto listed = static_cast<std::size_t>(readLittleEndian(buffer.subspan(4, 4)));
  const std::size_t room = (buffer.size() - 8) / 8;
  // The listed count comes from the data, so room keeps subspan inside the buffer: 24 bytes hold
  // (24 - 8) / 8 = 2 ids even if 5 are listed.
  const std::size_t count = std::min({listed, kMaxJobProcessIds, room});
  std::vector<std::uint32_t> ids;
  for (std::size_t i = 0; i < count; ++i) {
    const auto id = static_cast<std::uint32_t>(readLittleEndian(buffer.subspan(8 + i * 8, 8)));
    if (id != 0) ids.push_back(id);
  }
  return ids;
}

}  // namespace zelvora::platform
