#include "server/byte_ranges.h"

#include <gtest/gtest.h>

namespace zelvora::server {
namespace {

using Kind = RangeRequest::Kind;

struct Case {
  const char* header;
  std::uint64_t size;
  Kind kind;
  std::vector<ByteRange> ranges;
};

TEST(ParseRangeHeader, Table) {
  const Case cases[] = {
      // Single ranges, open ends and suffixes.
      {"bytes=0-16383", 100000, Kind::kRanges, {{0, 16384}}},
      {"bytes=10-", 100, Kind::kRanges, {{10, 90}}},
      {"bytes=-10", 100, Kind::kRanges, {{90, 10}}},
      {"bytes=-500", 100, Kind::kRanges, {{0, 100}}},
      {"bytes=90-500", 100, Kind::kRanges, {{90, 10}}},
      {"bytes=5-5", 100, Kind::kRanges, {{5, 1}}},
      {"BYTES = 1-2", 100, Kind::kRanges, {{1, 2}}},
      {"bytes= 1 - 2 ", 100, Kind::kRanges, {{1, 2}}},
      // Several ranges; empty list elements are skipped.
      {"bytes=0-1,5-6", 100, Kind::kRanges, {{0, 2}, {5, 2}}},
      {"bytes=0-1, ,-2", 100, Kind::kRanges, {{0, 2}, {98, 2}}},
      {"bytes=0-1,200-300", 100, Kind::kRanges, {{0, 2}}},
      // Nothing overlaps.
      {"bytes=100-", 100, Kind::kUnsatisfiable, {}},
      {"bytes=100-200,300-400", 100, Kind::kUnsatisfiable, {}},
      {"bytes=-0", 100, Kind::kUnsatisfiable, {}},
      // Empty content is sent whole rather than refused.
      {"bytes=0-10", 0, Kind::kWhole, {}},
      // Malformed or foreign units: the whole content.
      {"", 100, Kind::kWhole, {}},
      {"items=0-1", 100, Kind::kWhole, {}},
      {"bytes", 100, Kind::kWhole, {}},
      {"bytes=", 100, Kind::kWhole, {}},
      {"bytes=5", 100, Kind::kWhole, {}},
      {"bytes=5-2", 100, Kind::kWhole, {}},
      {"bytes=-", 100, Kind::kWhole, {}},
      {"bytes=a-b", 100, Kind::kWhole, {}},
      {"bytes=+1-2", 100, Kind::kWhole, {}},
      {"bytes=--1", 100, Kind::kWhole, {}},
      {"bytes=0-1,x", 100, Kind::kWhole, {}},
      {"bytes=99999999999999999999-", 100, Kind::kWhole, {}},
      // Asking for more than the content in total is ignored.
      {"bytes=0-99,0-99", 100, Kind::kWhole, {}},
  };
  for (const auto& c : cases) {
    const RangeRequest parsed = parseRangeHeader(c.header, c.size);
    EXPECT_EQ(parsed.kind, c.kind) << c.header;
    EXPECT_EQ(parsed.ranges, c.ranges) << c.header;
  }
}

}  // namespace
}  // namespace zelvora::server
