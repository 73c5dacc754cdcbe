/*
 * Checks the one-way repair and the street export on graphs small enough to trace by hand, then
 * the geometry helpers and the random generator. The graph tests build their segments through link
 * and rely on addVertex numbering from 0 in call order, so the vertex numbers in the drawings are
 * the ones passed to link.
 */
#include "mapdata/synth/street_graph.h"

#include <gtest/gtest.h>

#include "mapdata/synth/geometry.h"
#include "mapdata/synth/rng.h"

namespace zelvora::mapdata::synth {
namespace {

Segment link(int a, int b, int oneway = 0, const char* highway = "residential") {
  Segment s;
  s.a = a;
  s.b = b;
  s.oneway = oneway;
  s.tags.highway = highway;
  return s;
}

// A square driven one way round, with a one-way spur into a dead end:
//
//   0 ──▶ 1
//   ▲     │
//   │     ▼
//   3 ◀── 2 ──▶ 4      the spur 2 → 4 traps whoever takes it
TEST(OneWayRepair, TurnsBackOnlyTheOneWaysThatCutVerticesOff) {
  StreetGraph g;
  for (int k = 0; k < 5; ++k) g.addVertex({32.7 + k * 0.001, 36.5});
  const int ring[] = {g.addSegment(link(0, 1, 1)), g.addSegment(link(1, 2, 1)),
                      g.addSegment(link(2, 3, 1)), g.addSegment(link(3, 0, 1))};
  const int spur = g.addSegment(link(2, 4, 1));
  // Nothing leads out of 4, so it becomes component 0 and the ring component 1; only the spur
  // joins two different components.
  EXPECT_FALSE(g.isStronglyConnected());
  EXPECT_EQ(g.repairOneWays(), 1);
  EXPECT_TRUE(g.isStronglyConnected());
  EXPECT_EQ(g.segment(spur).oneway, 0);
  for (const int id : ring) EXPECT_EQ(g.segment(id).oneway, 1);
}

// 0 ── 1 ──▶ 2 ──▶ 0 (the last drawn 0 – 2, tagged against its drawing direction)
TEST(OneWayRepair, LeavesANetworkWhereEveryVertexIsReachable) {
  StreetGraph g;
  for (int k = 0; k < 3; ++k) g.addVertex({32.7 + k * 0.001, 36.5});
  g.addSegment(link(0, 1));
  g.addSegment(link(1, 2, 1));
  // With a = 0 and b = 2, a value of -1 gives the edge 2 → 0, which closes the cycle through all
  // three vertices.
  g.addSegment(link(0, 2, -1));
  EXPECT_EQ(g.repairOneWays(), 0);
  EXPECT_TRUE(g.isStronglyConnected());
}

TEST(StreetExport, DrawsOneWayPerRunOfEqualTagsThroughTheShapePoints) {
  //   0 ── 1 ── 2 ══ 3      one street: residential 0-1-2, then one-way tertiary 2-3
  StreetGraph g;
  for (int k = 0; k < 4; ++k) g.addVertex({32.7, 36.5 + k * 0.001});
  Segment first = link(0, 1);
  first.shape = {{32.7001, 36.5005}};
  const int a = g.addSegment(first);
  const int b = g.addSegment(link(1, 2));
  const int c = g.addSegment(link(2, 3, -1, "tertiary"));
  g.addStreet({a, b, c});
  OsmModel model;
  g.exportTo(model);
  ASSERT_EQ(model.ways.size(), 2u);
  EXPECT_EQ(model.ways[0].nodes.size(), 4u);  // 0, the shape point, 1, 2
  // Both ways hold the same node for vertex 2, so the road stays joined where its tags change.
  EXPECT_EQ(model.ways[1].nodes.front(), model.ways[0].nodes.back());
  EXPECT_EQ(model.ways[1].tags, (Tags{{"highway", "tertiary"}, {"oneway", "-1"}}));
  EXPECT_EQ(model.nodes.size(), 5u);  // the four vertices once each, and the shape point
}

TEST(Geometry, SegmentsCrossOnlyInsideBoth) {
  // The diagonals meet at (1, 1), in the middle of both.
  EXPECT_TRUE(segmentsCross({0, 0}, {2, 2}, {0, 2}, {2, 0}));
  EXPECT_FALSE(segmentsCross({0, 0}, {2, 2}, {2, 2}, {4, 0}));  // sharing an end
  EXPECT_FALSE(segmentsCross({0, 0}, {1, 0}, {0, 1}, {1, 1}));  // parallel
}

TEST(Geometry, HullDropsInnerPoints) {
  const auto hull = convexHull({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {2, 2}, {1, 3}});
  // (2, 2) and (1, 3) lie within the square, leaving its four corners.
  EXPECT_EQ(hull.size(), 4u);
}

TEST(Random, SameSeedAndStreamGiveTheSameDraws) {
  Rng a{7, 3}, b{7, 3}, other{7, 4};
  bool differs = false;
  for (int k = 0; k < 100; ++k) {
    const auto x = a.next();
    EXPECT_EQ(x, b.next());
    differs = differs || x != other.next();
    // All three generators make this extra draw, so they have made the same calls when next() is
    // compared again.
    const double u = a.uniform();
    b.uniform();
    other.uniform();
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
  }
  EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace zelvora::mapdata::synth
