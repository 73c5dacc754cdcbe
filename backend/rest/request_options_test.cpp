/*
 * Feeds header texts straight to the parsers and small queries to applyRange, with no request or
 * database involved. Parsed values are compared field by field, and refusals by their fault or
 * reported HTTP status.
 */
#include "backend/rest/request_options.h"

#include <gtest/gtest.h>

#include "backend/core/fault.h"

namespace zelvora::backend::rest {
namespace {

TEST(Prefer, ReadsTheTokensTheLibrarySends) {
  const auto both = parsePrefer("count=exact, return=representation");
  EXPECT_TRUE(both.countExact);
  EXPECT_TRUE(both.returnRepresentation);
  EXPECT_FALSE(both.upsert);
  EXPECT_FALSE(parsePrefer(std::nullopt).returnRepresentation);
  EXPECT_FALSE(parsePrefer("return=minimal").returnRepresentation);
  // The unknown token missing=default must not disturb the one beside it.
  EXPECT_TRUE(parsePrefer("resolution=merge-duplicates,missing=default").upsert);
  EXPECT_TRUE(parsePrefer("count=planned").countExact);
}

TEST(Range, ReadsOnlyWellFormedHeaders) {
  EXPECT_EQ(parseRange("0-399")->to, 399);
  EXPECT_EQ(parseRange("items=400-799")->from, 400);
  EXPECT_FALSE(parseRange("400-")->to.has_value());
  // These fail in different ways: no dash at all, no start, letters for numbers, or a second dash.
  for (const char* header : {"", "-5", "a-b", "5", "1-2-3", "bytes"}) {
    EXPECT_FALSE(parseRange(header).has_value()) << header;
  }
}

// The first three fields are the query's paging and the requested range; the expected ones are the
// paging after applyRange.
struct RangeCase {
  std::optional<std::int64_t> limit;
  std::int64_t offset = 0;
  RowRange range;
  std::optional<std::int64_t> expectedLimit;
  std::int64_t expectedOffset = 0;
};

TEST(Range, NarrowsLimitAndOffsetToTheIntersection) {
  // Range ends are inclusive, so 0-399 is 400 rows. In the last case the two do not meet, which
  // gives limit 0 and not an error.
  const RangeCase cases[] = {
      {std::nullopt, 0, {0, 399}, 400, 0},
      {std::nullopt, 0, {800, std::nullopt}, std::nullopt, 800},
      {100, 0, {0, 399}, 100, 0},
      {400, 200, {0, 299}, 100, 200},
      {10, 0, {50, 60}, 0, 50},
  };
  for (const auto& c : cases) {
    store::ReadQuery query;
    query.limit = c.limit;
    query.offset = c.offset;
    ASSERT_TRUE(applyRange(query, c.range).ok());
    EXPECT_EQ(query.limit, c.expectedLimit);
    EXPECT_EQ(query.offset, c.expectedOffset);
  }
  // A range that ends before it starts is an error, unlike one that merely misses the query's
  // rows.
  store::ReadQuery query;
  auto backwards = applyRange(query, {10, 5});
  ASSERT_FALSE(backwards.ok());
  EXPECT_EQ(faultOf(backwards.error()), Fault::RangeNotSatisfiable);
}

TEST(Accept, ChoosesObjectArrayOrRefuses) {
  EXPECT_FALSE(wantsSingleObject(std::nullopt).value());
  EXPECT_FALSE(wantsSingleObject("application/json").value());
  EXPECT_FALSE(wantsSingleObject("*/*").value());
  EXPECT_TRUE(wantsSingleObject("application/vnd.pgrst.object+json").value());
  // Parameters after the semicolon must not hide the object type.
  EXPECT_TRUE(wantsSingleObject("application/vnd.pgrst.object+json;nulls=stripped").value());
  for (const char* accept : {"text/csv", "application/geo+json"}) {
    auto refused = wantsSingleObject(accept);
    ASSERT_FALSE(refused.ok()) << accept;
    EXPECT_EQ(report(refused.error()).status, 406);
  }
}

}  // namespace
}  // namespace zelvora::backend::rest
