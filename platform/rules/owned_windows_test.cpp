/*
 * Checks the window filter, the choice among several windows and the decoding of the job's process
 * list. Windows are plain numbers and the job result is built in memory by jobList, so no real
 * window or job is needed.
 */
#include "platform/rules/owned_windows.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace zelvora::platform {
namespace {

TEST(OwnedAppWindowCandidate, TableOfWindows) {
  const PidSet owned = {10, 11};
  struct Case {
    const char* className;
    const char* title;
    std::uint32_t pid;
    bool candidate;
  };
  // Each rejected row is wrong in one field only, so a failure points to the rule that broke. The
  // last row shows that class names are compared with case.
  const Case cases[] = {
      {"Chrome_WidgetWin_1", "Zelvora", 10, true},  {"Chrome_WidgetWin_0", "Zelvora", 11, true},
      {"Chrome_WidgetWin_1", "Zelvora", 12, false},  // the user's own browser
      {"Chrome_WidgetWin_1", "   ", 10, false},      // untitled
      {"Chrome_WidgetWin_1", "", 10, false},        {"MozillaWindowClass", "Zelvora", 10, false},
      {"CabinetWClass", "Zelvora", 10, false},      {"ExploreWClass", "Zelvora", 10, false},
      {"chrome_widgetwin_1", "Zelvora", 10, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isOwnedAppWindowCandidate(c.className, c.title, c.pid, owned), c.candidate)
        << c.className << " / '" << c.title << "' / " << c.pid;
  }
  // With no owned processes even a perfect window is refused.
  EXPECT_FALSE(isOwnedAppWindowCandidate("Chrome_WidgetWin_1", "Zelvora", 10, {}));
}

TEST(OwnedWindowSearch, PrefersTheFirstMainBrowserWindowInEnumerationOrder) {
  OwnedWindowSearch search({10});
  search.Consider(1, "Chrome_WidgetWin_0", "Zelvora helper", 10);
  search.Consider(2, "Chrome_WidgetWin_1", "Zelvora", 99);  // not owned
  search.Consider(3, "Chrome_WidgetWin_1", "Zelvora", 10);
  search.Consider(4, "Chrome_WidgetWin_1", "Zelvora 2", 10);
  // Window 1 is kept and comes first, yet Best passes over it because its class is not the
  // preferred one.
  EXPECT_EQ(search.Found(), (std::vector<WindowHandle>{1, 3, 4}));
  EXPECT_EQ(search.Best(), 3u);
}

TEST(OwnedWindowSearch, FallsBackToTheFirstCandidateThenToNone) {
  OwnedWindowSearch other({10});
  other.Consider(5, "Chrome_WidgetWin_2", "Zelvora", 10);
  other.Consider(6, "Chrome_WidgetWin_0", "Zelvora", 10);
  // Neither class is the preferred one, so the order of arrival decides and 6 does not displace 5.
  EXPECT_EQ(other.Best(), 5u);

  OwnedWindowSearch none({10});
  // The preferred class does not help an untitled window, because the filter runs before the
  // preference is noted.
  none.Consider(7, "Chrome_WidgetWin_1", "", 10);
  EXPECT_TRUE(none.Found().empty());
  EXPECT_EQ(none.Best(), 0u);
}

// Builds the query's result: counts, then 64-bit ids.
std::vector<std::byte> jobList(std::uint32_t assigned, std::uint32_t listed,
                               const std::vector<std::uint64_t>& ids, std::size_t bytes) {
  // The bytes start as zero, so slots without an id read as 0. The size must be at least 8, since
  // both counts are copied without a check.
  std::vector<std::byte> buffer(bytes);
  // Numbers are copied in the machine's own byte order, so these tests expect a little-endian
  // machine.
  std::memcpy(buffer.data(), &assigned, 4);
  std::memcpy(buffer.data() + 4, &listed, 4);
  for (std::size_t i = 0; i < ids.size() && 8 + i * 8 + 8 <= bytes; ++i) {
    std::memcpy(buffer.data() + 8 + i * 8, &ids[i], 8);
  }
  return buffer;
}

TEST(JobProcessIdList, ReadsTheListedIdsSkippingZeros) {
  // Three ids are listed but two come back: the 0 is dropped, and 0x100000200 loses its upper 32
  // bits and becomes 0x200.
  const auto buffer = jobList(3, 3, {100, 0, 0x1'0000'0200ull}, kJobProcessListBytes);
  EXPECT_EQ(parseJobProcessIdList(buffer), (std::vector<std::uint32_t>{100, 0x200}));
}

TEST(JobProcessIdList, ReadsOnlyTheListedCount) {
  // Ids 3 and 4 are present in the buffer but lie beyond the listed count of 2.
  const auto buffer = jobList(4, 2, {1, 2, 3, 4}, kJobProcessListBytes);
  EXPECT_EQ(parseJobProcessIdList(buffer), (std::vector<std::uint32_t>{1, 2}));
}

TEST(JobProcessIdList, MoreThan512ProcessesAreCutAtTheFirst512) {
  std::vector<std::uint64_t> ids;
  // Counting from 1 avoids an id that would be skipped as zero, and makes the last kept id equal
  // to the number kept.
  for (std::uint64_t i = 1; i <= 600; ++i) ids.push_back(i);
  // A larger buffer than the query uses, so that only the cap can stop the reading.
  const auto buffer = jobList(600, 600, ids, 8 + 600 * 8);
  const auto parsed = parseJobProcessIdList(buffer);
  ASSERT_EQ(parsed.size(), 512u);
  EXPECT_EQ(parsed.back(), 512u);
}

TEST(JobProcessIdList, ABufferTooShortForTheCountsIsEmpty) {
  // Seven bytes are one short of the two 32-bit counts.
  EXPECT_TRUE(parseJobProcessIdList(std::vector<std::byte>(7)).empty());
  EXPECT_EQ(kJobProcessListBytes, 4104u);
}

}  // namespace
}  // namespace zelvora::platform
