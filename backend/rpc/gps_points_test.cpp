/*
 * Feeds hand-built JSON to readPoints and checks which points are kept, how fields are converted
 * and which lists fail outright. No database is needed, since the function only parses.
 */
#include "backend/rpc/gps_points.h"

#include <gtest/gtest.h>

#include "backend/core/fault.h"

namespace zelvora::backend::rpc {
namespace {

using nlohmann::json;

// Starts from a complete valid point and overwrites only the keys in changes, so a case differs
// from a good point just where it says. A null in changes is stored as null; it does not remove
// the key.
json point(const json& changes = json::object()) {
  json base = {{"id", "p1"},         {"companyId", "c"},
               {"actorUserId", "u"}, {"lat", 32.7},
               {"lng", 36.5},        {"accuracyM", 5},
               {"speedKmh", 40},     {"headingDeg", 180},
               {"batteryPct", 80},   {"recordedAt", "2025-03-01T22:30:00.000Z"}};
  base.update(changes);
  return base;
}

TEST(GpsPoints, KeepsValidPointsAndCountsTheRest) {
  struct Case {
    const char* name;
    json point;
    bool kept;
  };
  // Each case is sent as a list of one, so a point is either the single one kept or the single one
  // rejected.
  const Case cases[] = {
      {"a complete point", point(), true},
      {"no optional fields",
       json{{"id", "p"}, {"lat", 32.7}, {"lng", 36.5}, {"recordedAt", "2025-03-01T10:00:00Z"}},
       true},
      {"null company and actor", point({{"companyId", nullptr}, {"actorUserId", nullptr}}), true},
      {"lat at the pole", point({{"lat", 90}}), true},
      {"position 0,0", point({{"lat", 0}, {"lng", 0}}), false},
      {"lat beyond 90", point({{"lat", 90.0001}}), false},
      {"lng beyond 180", point({{"lng", -180.5}}), false},
      {"lat as text", point({{"lat", "32.7"}}), false},
      {"no time", point({{"recordedAt", nullptr}}), false},
      {"unreadable time", point({{"recordedAt", "01/03/2025"}}), false},
      {"another company", point({{"companyId", "other"}}), false},
      {"another driver", point({{"actorUserId", "other"}}), false},
      {"empty id", point({{"id", ""}}), false},
      {"id too long", point({{"id", std::string(65, 'x')}}), false},
      {"numeric id", point({{"id", 5}}), false},
      {"not an object", json("p1"), false},
  };
  for (const auto& c : cases) {
    auto batch = readPoints(json::array({c.point}), "c", "u");
    ASSERT_TRUE(batch.ok()) << c.name;
    EXPECT_EQ(batch.value().points.size(), c.kept ? 1U : 0U) << c.name;
    EXPECT_EQ(batch.value().rejected, c.kept ? 0U : 1U) << c.name;
  }
}

TEST(GpsPoints, ReadsTheFieldsOfAPoint) {
  auto batch = readPoints(json::array({point()}), "c", "u");
  ASSERT_TRUE(batch.ok());
  const auto& p = batch.value().points.at(0);
  EXPECT_EQ(p.id, "p1");
  EXPECT_DOUBLE_EQ(p.speedKmh, 40);
  EXPECT_EQ(p.batteryPct, 80);
  // Midnight UTC on 2025-03-01 is second 1'740'787'200, and 22:30 adds 81'000 seconds; the result
  // is in milliseconds.
  EXPECT_EQ(p.recordedAtMs, 1'740'868'200'000);
}

TEST(GpsPoints, RefusesAMissingOrOversizedList) {
  // A default json() is null, which is how a missing list looks.
  for (const auto& points : {json(), json::object(), json(3)}) {
    auto batch = readPoints(points, "c", "u");
    ASSERT_FALSE(batch.ok());
    EXPECT_EQ(report(batch.error()).code, "INVALID_MUTATION_FIELDS");
  }
  // The parentheses give 501 copies of the same point, one over the limit, and the whole list
  // fails.
  auto tooMany = readPoints(json::array_t(kMaxPointsPerBatch + 1, point()), "c", "u");
  ASSERT_FALSE(tooMany.ok());
  EXPECT_EQ(report(tooMany.error()).code, "VALIDATION_ERROR");
  // Exactly 500 pass, even though all share the id p1: repeated ids are not looked for here.
  EXPECT_TRUE(readPoints(json::array_t(kMaxPointsPerBatch, point()), "c", "u").ok());
}

}  // namespace
}  // namespace zelvora::backend::rpc
