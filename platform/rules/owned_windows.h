#pragma once

// Which top-level windows and processes belong to the host: the rules of the window
// search and the reading of the job's process list, free of any system header.

#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace zelvora::platform {

using PidSet = std::set<std::uint32_t>;

// Browser windows have classes starting with this; "Chrome_WidgetWin_1" is the main one.
inline constexpr std::string_view kBrowserWindowClassPrefix = "Chrome_WidgetWin";
inline constexpr std::string_view kPreferredWindowClass = "Chrome_WidgetWin_1";

// A window worth focusing: a titled browser window of an owned process.
bool isOwnedAppWindowCandidate(std::string_view className, std::string_view title,
                               std::uint32_t pid, const PidSet& owned);

// Collects the candidates of one enumeration of the top-level windows.
class OwnedWindowSearch {
 public:
  explicit OwnedWindowSearch(PidSet owned) : owned_(std::move(owned)) {}

  // One visible or minimised top-level window, in enumeration order.
  void Consider(WindowHandle window, std::string_view className, std::string_view title,
                std::uint32_t pid);

  const std::vector<WindowHandle>& Found() const { return found_; }
  // The first main browser window, else the first candidate, else 0.
  WindowHandle Best() const;

 private:
  PidSet owned_;
  std::vector<WindowHandle> found_;
  WindowHandle preferred_ = 0;
};

// The job's process list query: two 32-bit counts, then room for 512 pointer-sized ids.
inline constexpr std::size_t kMaxJobProcessIds = 512;
inline constexpr std::size_t kJobProcessListBytes = 8 + kMaxJobProcessIds * 8;

// The non-zero ids listed in the query's result (at most 512), truncated to 32 bits.
std::vector<std::uint32_t> parseJobProcessIdList(std::span<const std::byte> buffer);

}  // namespace zelvora::platform
