/*
 * Tests the road graph from extract to encoded bytes. The TinyExtract fixture writes a small OSM
 * file, reads it, builds the graph, encodes it and decodes it again, so its tests see what a
 * reader of the file would see. The decoder here is written apart from the encoder, so a change of
 * layout on one side shows up. Most other tests build roads or graphs directly with small helpers
 * and look at one rule at a time: cost, splitting, direction or encoding. The last two go back to
 * the extract reader.
 */
#include "mapdata/roads/road_graph.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>

#include "mapdata/extract/extract_reader.h"
#include "mapdata/geo/sphere.h"
#include "mapdata/roads/rgf_encoder.h"
#include "mapdata/roads/road_rules.h"

namespace zelvora::mapdata {
namespace {

using ::testing::ElementsAre;

// The road graph read back from RGF1 bytes, as the client's reader sees it.
struct DecodedGraph {
  std::int32_t version = 0;
  std::vector<PointE6> nodes;
  std::vector<std::vector<PointE6>> polys;
  std::vector<GraphEdge> edges;
  // The total announced in the header, not a count of the points actually decoded.
  std::int32_t shapePointCount = 0;
  // Bytes left after the last edge; anything but zero means the counts and the content disagree.
  std::size_t trailing = 0;
};

// Walks the bytes once with a single cursor, in the order the encoder wrote them. bytes.at throws
// when a read runs past the end, so a file that is too short fails the test instead of giving
// stray values.
DecodedGraph decode(const std::string& bytes) {
  std::size_t at = 0;
  auto i32 = [&] {
    std::uint32_t v = 0;
    // The unsigned cast matters for bytes from 0x80 up: as a signed char, 0xFF would widen to all
    // ones and overwrite the bytes already gathered.
    for (int k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(bytes.at(at++));
    return static_cast<std::int32_t>(v);
  };
  auto point = [&] {
    const std::int32_t lat = i32();
    return PointE6{lat, i32()};
  };
  EXPECT_EQ(bytes.substr(0, 4), "RGF1");
  at = 4;
  DecodedGraph g;
  g.version = i32();
  // The declarators are initialised from left to right, so the three reads follow the header's
  // order of nodes, polys and edges.
  const auto nodes = i32(), polys = i32(), edges = i32();
  g.shapePointCount = i32();
  for (int n = 0; n < nodes; ++n) g.nodes.push_back(point());
  for (int p = 0; p < polys; ++p) {
    // The count is 16 bits, high byte first: bytes 01 02 give 258.
    const int count = static_cast<unsigned char>(bytes.at(at)) << 8 |
                      static_cast<unsigned char>(bytes.at(at + 1));
    at += 2;
    std::vector<PointE6> points(static_cast<std::size_t>(count));
    for (auto& p : points) p = point();
    g.polys.push_back(points);
  }
  for (int e = 0; e < edges; ++e) {
    GraphEdge edge;
    edge.from = i32();
    edge.to = i32();
    edge.distM = i32();
    edge.costDs = i32();
    edge.polyRef = i32();
    edge.roadClass = static_cast<std::int8_t>(bytes.at(at++));
    g.edges.push_back(edge);
  }
  g.trailing = bytes.size() - at;
  return g;
}

// Takes degrees and rounds to the 10^7 fixed point. A decimal such as 32.7 has no exact double, so
// the product may land just below the whole number, and a plain cast would then lose one unit.
WayNode node(std::int64_t ref, double lat, double lon) {
  return {ref, static_cast<std::int32_t>(std::llround(lat * 1e7)),
          static_cast<std::int32_t>(std::llround(lon * 1e7))};
}

// Fields not set here keep their RoadWay defaults; tests that need maxspeed, access or area set
// them on the result.
RoadWay road(std::int64_t id, std::string highway, std::vector<WayNode> nodes,
             std::string oneway = "") {
  RoadWay r;
  r.id = id;
  r.highway = std::move(highway);
  r.oneway = std::move(oneway);
  r.nodes = std::move(nodes);
  return r;
}

// Divides by 1e6 just as the graph builder does, so a length worked out here can be compared with
// a stored one.
double metresE6(PointE6 a, PointE6 b) {
  return greatCircleMetres(a.lat / 1e6, a.lon / 1e6, b.lat / 1e6, b.lon / 1e6);
}

// A tiny extract written as OSM XML and read through the extract reader:
//
//      1 ------ 2 ------ 3       way 10: residential 1-2-3, two-way
//               |
//               5                way 11: primary 2-5-4, oneway=yes (5 is a shape point)
//               |
//               4 ====== 6       way 12: tertiary 4-6, oneway=-1 (driven 6 → 4)
//                        :
//                        7       way 13: footway 6-7, not for driving
class TinyExtract : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time from sharing a file.
    path_ = std::filesystem::temp_directory_path() /
            ("zv-mapdata-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".osm");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before readExtract opens it.
    std::ofstream(path_) << R"(<?xml version="1.0" encoding="UTF-8"?>
<osm version="0.6" generator="test">
  <node id="1" lat="32.7000000" lon="36.5000000"/>
  <node id="2" lat="32.7000000" lon="36.5010000"/>
  <node id="3" lat="32.7000000" lon="36.5020000"/>
  <node id="5" lat="32.6995000" lon="36.5010000"/>
  <node id="4" lat="32.6990000" lon="36.5010000"/>
  <node id="6" lat="32.6990000" lon="36.5020000"/>
  <node id="7" lat="32.6980000" lon="36.5020000"/>
  <way id="10"><nd ref="1"/><nd ref="2"/><nd ref="3"/><tag k="highway" v="residential"/></way>
  <way id="11"><nd ref="2"/><nd ref="5"/><nd ref="4"/><tag k="highway" v="primary"/><tag k="oneway" v="yes"/></way>
  <way id="12"><nd ref="4"/><nd ref="6"/><tag k="highway" v="tertiary"/><tag k="oneway" v="-1"/></way>
  <way id="13"><nd ref="6"/><nd ref="7"/><tag k="highway" v="footway"/></way>
</osm>
)";
    auto extract = readExtract(path_);
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on graph_
    // being filled.
    ASSERT_TRUE(extract.ok()) << extract.error().message;
    auto rgf = encodeRgf(buildRoadGraph(extract.value().roads));
    ASSERT_TRUE(rgf.ok()) << rgf.error().message;
    graph_ = decode(rgf.value());
  }
  void TearDown() override { std::filesystem::remove(path_); }

  // Node index of the position (lat, lon) in degrees.
  std::int32_t nodeAt(double lat, double lon) const {
    // The graph truncates while this rounds. Both give the same value here because the fixture's
    // positions have no digits beyond the sixth decimal.
    const PointE6 p{static_cast<std::int32_t>(std::llround(lat * 1e6)),
                    static_cast<std::int32_t>(std::llround(lon * 1e6))};
    for (std::size_t i = 0; i < graph_.nodes.size(); ++i) {
      if (graph_.nodes[i] == p) return static_cast<std::int32_t>(i);
    }
    ADD_FAILURE() << "no node at " << lat << ", " << lon;
    // No valid index is negative, so after the recorded failure -1 matches no edge.
    return -1;
  }

  std::filesystem::path path_;
  DecodedGraph graph_;
};

TEST_F(TinyExtract, JunctionsAndEndsAreNodesAndTheFileHasNothingAfterTheEdges) {
  EXPECT_EQ(graph_.version, 1);
  EXPECT_EQ(graph_.nodes.size(), 5u);  // 1, 2, 3, 4, 6; 5 is a shape point, 7 not driven
  // The pieces are 1-2, 2-3, 2-5-4 and 6-4.
  EXPECT_EQ(graph_.polys.size(), 4u);
  EXPECT_EQ(graph_.shapePointCount, 1);
  EXPECT_EQ(graph_.trailing, 0u);
}

TEST_F(TinyExtract, TwoWayPieceHasTwoEdgesOfEqualWeight) {
  const auto n1 = nodeAt(32.7, 36.5), n2 = nodeAt(32.7, 36.501);
  std::vector<GraphEdge> between;
  for (const auto& e : graph_.edges) {
    if ((e.from == n1 && e.to == n2) || (e.from == n2 && e.to == n1)) between.push_back(e);
  }
  ASSERT_EQ(between.size(), 2u);
  // The edges are ordered by start node, not by direction, so the sign of polyRef tells which of
  // the two walks the poly forward.
  const auto& fwd = between[0].polyRef >= 0 ? between[0] : between[1];
  const auto& bwd = between[0].polyRef >= 0 ? between[1] : between[0];
  // If the forward edge refers to poly 0, the backward one must hold -1; the extra 1 is what tells
  // poly 0 backward from poly 0 forward.
  EXPECT_EQ(bwd.polyRef, -fwd.polyRef - 1);
  EXPECT_EQ(bwd.from, fwd.to);
  EXPECT_EQ(bwd.to, fwd.from);
  EXPECT_EQ(bwd.distM, fwd.distM);
  EXPECT_EQ(bwd.costDs, fwd.costDs);
  EXPECT_EQ(bwd.roadClass, 6);
  EXPECT_EQ(fwd.roadClass, 6);
}

TEST_F(TinyExtract, OneWayPieceHasOnlyTheEdgeOfItsDirection) {
  const auto n2 = nodeAt(32.7, 36.501), n4 = nodeAt(32.699, 36.501), n6 = nodeAt(32.699, 36.502);
  int down = 0, up = 0, reverseTagged = 0;
  for (const auto& e : graph_.edges) {
    if (e.from == n2 && e.to == n4) ++down;
    if (e.from == n4 && e.to == n2) ++up;
    if (e.from == n6 && e.to == n4) {
      ++reverseTagged;
      // oneway=-1: the piece is stored in its driven direction, so the edge walks it forward.
      EXPECT_GE(e.polyRef, 0);
      EXPECT_EQ(e.roadClass, 4);
    }
    EXPECT_FALSE(e.from == n4 && e.to == n6) << "drove against oneway=-1";
  }
  EXPECT_EQ(down, 1);
  EXPECT_EQ(up, 0);
  EXPECT_EQ(reverseTagged, 1);
  EXPECT_EQ(graph_.edges.size(), 2u * 2 + 1 + 1);  // two two-way pieces, two one-way
}

TEST_F(TinyExtract, EdgesComeInOrderOfTheirStartNode) {
  // Equal neighbours are allowed: node 2 alone starts three edges, to 1, 3 and 4.
  for (std::size_t i = 1; i < graph_.edges.size(); ++i) {
    EXPECT_LE(graph_.edges[i - 1].from, graph_.edges[i].from);
  }
}

TEST_F(TinyExtract, PolysHoldOnlyIntermediatePointsInTheEdgeDirection) {
  const auto n2 = nodeAt(32.7, 36.501), n4 = nodeAt(32.699, 36.501);
  for (const auto& e : graph_.edges) {
    // Way 11 is the one road from node 2 to node 4, so a single edge gets past this line.
    if (e.from != n2 || e.to != n4) continue;
    ASSERT_GE(e.polyRef, 0);
    // This is node 5 in microdegrees; the end nodes 2 and 4 stand in the node table and must not
    // appear again in the poly.
    EXPECT_THAT(graph_.polys[static_cast<std::size_t>(e.polyRef)],
                ElementsAre(PointE6{32699500, 36501000}));
    // Its length runs over the shape point: two legs of 0.0005° of latitude.
    const double legs = metresE6(graph_.nodes[static_cast<std::size_t>(n2)], {32699500, 36501000}) +
                        metresE6({32699500, 36501000}, graph_.nodes[static_cast<std::size_t>(n4)]);
    EXPECT_EQ(e.distM, std::llround(legs));
    EXPECT_EQ(e.distM, 111);  // 0.001° of latitude on the 6,371,000 m sphere
  }
  for (const auto& poly : graph_.polys) {
    for (const auto& p : poly) {
      for (const auto& n : graph_.nodes) EXPECT_FALSE(p == n) << "an end node stored as shape";
    }
  }
}

// Costs ---------------------------------------------------------------------------------

// A straight one-way road of 0.01° of latitude (1,111.95 m on the sphere).
GraphEdge onlyEdgeOf(RoadWay r) {
  // Expects a road that yields one edge. EXPECT_EQ does not stop the test, so an empty result
  // falls back to a default edge instead of calling front() on an empty vector.
  const RoadGraph g = buildRoadGraph({std::move(r)});
  EXPECT_EQ(g.edges.size(), 1u);
  return g.edges.empty() ? GraphEdge{} : g.edges.front();
}

// Tagged oneway=yes so that the piece gives one edge, as onlyEdgeOf requires.
RoadWay kilometreRoad(const std::string& highway, const std::string& maxspeed = "") {
  RoadWay r = road(1, highway, {node(1, 32.70, 36.5), node(2, 32.71, 36.5)}, "yes");
  r.maxspeed = maxspeed;
  return r;
}

// Arc length is radius times angle in radians, which holds because both ends share a longitude. It
// stays unrounded, since costs are worked out from the exact length and not from the stored 1112.
constexpr double kLengthM = kEarthRadiusM * 0.01 * std::numbers::pi / 180;

TEST(RoadCosts, FollowTheSpeedOfEachClass) {
  struct Case {
    const char* highway;
    int roadClass;
    double kmh;
  };
  const Case cases[] = {
      {"motorway", 1, 85},     {"trunk", 1, 85},       {"primary", 2, 65},
      {"primary_link", 2, 65}, {"secondary", 3, 55},   {"tertiary", 4, 45},
      {"unclassified", 5, 35}, {"residential", 6, 25}, {"living_street", 6, 25},
      {"service", 7, 16},      {"track", 8, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.highway);
    const GraphEdge e = onlyEdgeOf(kilometreRoad(c.highway));
    EXPECT_EQ(e.roadClass, c.roadClass);
    EXPECT_EQ(e.distM, 1112);
    // Costs are in tenths of a second. For primary at 65 km/h, 1111.95 m take 61.585 s, which is
    // stored as 616; for track at 10 km/h the result is 4003.
    EXPECT_EQ(e.costDs, std::llround(kLengthM / (c.kmh / 3.6) * 10));
  }
}

TEST(RoadCosts, UseATaggedMaxspeedInsteadOfTheClassSpeed) {
  struct Case {
    const char* maxspeed;
    double kmh;
  };
  // The road is a primary, so 65 marks the cases where the tag gives no usable speed and the class
  // speed applies. A tag of 0 belongs to them, as a speed of zero would make the cost a division
  // by zero.
  const Case cases[] = {{"100", 100},    {"80 km/h", 80}, {"30 mph", 30 * 1.609344},
                        {"signals", 65}, {"none", 65},    {"SY:urban", 65},
                        {"0", 65}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maxspeed);
    EXPECT_EQ(onlyEdgeOf(kilometreRoad("primary", c.maxspeed)).costDs,
              std::llround(kLengthM / (c.kmh / 3.6) * 10));
  }
}

// Splitting ------------------------------------------------------------------------------

TEST(RoadPieces, ALoopIsSplitSoThatNoEdgeStartsAndEndsOnOneNode) {
  //   2 ---- 3
  //   |      |        way 1: closed 1-2-3-4-1
  //   1 ---- 4
  const RoadGraph g =
      buildRoadGraph({road(1, "residential",
                           {node(1, 32.70, 36.50), node(2, 32.71, 36.50), node(3, 32.71, 36.51),
                            node(4, 32.70, 36.51), node(1, 32.70, 36.50)})});
  // Node 1 is both ends of the run, so the builder also cuts at the middle position, 0 + (4 - 0) /
  // 2 = 2, which is node 3. That leaves the pieces 1-2-3 and 3-4-1, each with one shape point and
  // two edges.
  EXPECT_EQ(g.nodes.size(), 2u);
  EXPECT_EQ(g.polys.size(), 2u);
  EXPECT_EQ(g.edges.size(), 4u);
  for (const auto& e : g.edges) EXPECT_NE(e.from, e.to);
}

TEST(RoadPieces, RoadsNotForDrivingAreLeftOut) {
  // This road and the square are residential, a class that is otherwise driven, so the access or
  // area tag alone must keep them out.
  RoadWay closed = road(2, "residential", {node(3, 32.7, 36.6), node(4, 32.71, 36.6)});
  closed.access = "no";
  RoadWay square = road(3, "residential", {node(5, 32.7, 36.7), node(6, 32.71, 36.7)});
  square.area = "yes";
  const RoadGraph g = buildRoadGraph(
      {road(1, "footway", {node(1, 32.7, 36.5), node(2, 32.71, 36.5)}), closed, square,
       road(4, "construction", {node(7, 32.7, 36.8), node(8, 32.71, 36.8)})});
  EXPECT_TRUE(g.nodes.empty());
  EXPECT_TRUE(g.edges.empty());
}

TEST(RoadPieces, RepeatedConsecutiveNodesAddNoPiece) {
  const RoadGraph g = buildRoadGraph(
      {road(1, "residential", {node(1, 32.7, 36.5), node(1, 32.7, 36.5), node(2, 32.71, 36.5)})});
  // The run 1, 1, 2 shrinks to 1, 2. Left as it was, node 1 would count as visited twice and end a
  // zero-length piece of its own.
  EXPECT_EQ(g.polys.size(), 1u);
  EXPECT_TRUE(g.polys.front().empty());
}

TEST(RoadPieces, APieceLongerThanAPolyCanCountIsCut) {
  std::vector<WayNode> nodes;
  nodes.reserve(70'000);
  // The nodes lie 0.00001 degrees apart and none is shared, so the length limit is the only reason
  // to cut between the ends.
  for (int k = 0; k < 70'000; ++k) nodes.push_back(node(k + 1, 32.0 + k * 1e-5, 36.5));
  const RoadGraph g = buildRoadGraph({road(1, "track", nodes)});
  ASSERT_EQ(g.polys.size(), 2u);
  // The cut falls at position 65536, after 65535 intermediate points. The second piece runs from
  // there to position 69999 and holds 4462.
  EXPECT_EQ(g.polys[0].size(), kMaxPolyPoints);
  // Each input node is stored once, as a shape point or as a graph node: 65535 + 4462 + 3 = 70000.
  EXPECT_EQ(g.polys[0].size() + g.polys[1].size() + g.nodes.size(), nodes.size());
}

TEST(RoadPieces, CoordinatesAreTruncatedToMicrodegrees) {
  const WayNode a{1, 327089999, 365695999};
  // Rounding would give 32709000 and 36569600 instead.
  EXPECT_EQ(toPointE6(a), (PointE6{32708999, 36569599}));
}

// An empty string stands for a missing tag. The cases show that roundabouts and motorways are
// one-way by nature, and that an explicit oneway=no overrides this.
TEST(TravelDirection, FollowsTheOnewayTagsAndTheNatureOfTheRoad) {
  struct Case {
    const char* highway;
    const char* oneway;
    const char* junction;
    Travel travel;
  };
  const Case cases[] = {
      {"residential", "", "", Travel::kBoth},
      {"residential", "yes", "", Travel::kForward},
      {"residential", "1", "", Travel::kForward},
      {"residential", "true", "", Travel::kForward},
      {"residential", "-1", "", Travel::kBackward},
      {"residential", "no", "", Travel::kBoth},
      {"primary", "", "roundabout", Travel::kForward},
      {"primary", "no", "roundabout", Travel::kBoth},
      {"motorway", "", "", Travel::kForward},
      {"motorway_link", "no", "", Travel::kBoth},
  };
  for (const auto& c : cases) {
    RoadWay r;
    r.highway = c.highway;
    r.oneway = c.oneway;
    r.junction = c.junction;
    EXPECT_EQ(travelOf(r), c.travel) << c.highway << " oneway=" << c.oneway;
  }
}

// Encoding --------------------------------------------------------------------------------

TEST(RgfEncoding, WritesCountsBigEndianAndTwentyOneByteEdges) {
  RoadGraph g;
  g.nodes = {{32700000, 36500000}, {-1, 2}};
  g.polys = {{{7, 8}}};
  g.edges = {{0, 1, 300, 4000, 0, 6}, {1, 0, 300, 4000, -1, 6}};
  auto bytes = encodeRgf(g);
  ASSERT_TRUE(bytes.ok());
  const std::string& b = bytes.value();
  // Header 24, two nodes 16, one poly with its count and one point 10, two edges 42: 92 bytes in
  // all.
  EXPECT_EQ(b.size(), 24u + 2 * 8 + (2 + 8) + 2 * 21);
  // The explicit length is needed because a string built from the bare literal would end at the
  // first zero byte.
  EXPECT_EQ(b.substr(0, 8), std::string("RGF1\0\0\0\1", 8));
  // The counts in file order: 2 nodes, 1 poly, 2 edges, 1 shape point.
  EXPECT_EQ(b.substr(8, 16), std::string("\0\0\0\2\0\0\0\1\0\0\0\2\0\0\0\1", 16));
  // Offset 32 is the second node, after the 24-byte header and the first node of 8 bytes. Its
  // latitude of -1 must come out as four FF bytes.
  EXPECT_EQ(b.substr(32, 8), std::string("\xff\xff\xff\xff\0\0\0\2", 8));
  const DecodedGraph d = decode(b);
  EXPECT_EQ(d.edges, g.edges);
  EXPECT_EQ(d.polys, g.polys);
  EXPECT_EQ(d.edges[1].polyRef, -1);  // poly 0 walked backwards
}

TEST(RgfEncoding, RefusesGraphsTheReaderWouldReject) {
  RoadGraph unsorted;
  unsorted.nodes = {{0, 0}, {1, 1}};
  unsorted.polys = {{}};
  // The edge from node 1 stands before the edge from node 0; all indexes and weights are valid, so
  // the order is the sole reason to refuse. The next three graphs reuse these nodes and this poly
  // with a single edge that breaks another rule.
  unsorted.edges = {{1, 0, 1, 1, 0, 6}, {0, 1, 1, 1, -1, 6}};
  EXPECT_FALSE(encodeRgf(unsorted).ok());

  RoadGraph badPoly = unsorted;
  // Poly reference 1 is one past the end, as the graph holds just poly 0.
  badPoly.edges = {{0, 1, 1, 1, 1, 6}};
  EXPECT_FALSE(encodeRgf(badPoly).ok());

  RoadGraph badNode = unsorted;
  // Node index 2 is one past the last of the two nodes.
  badNode.edges = {{0, 2, 1, 1, 0, 6}};
  EXPECT_FALSE(encodeRgf(badNode).ok());

  RoadGraph negative = unsorted;
  negative.edges = {{0, 1, -1, 1, 0, 6}};
  EXPECT_FALSE(encodeRgf(negative).ok());

  RoadGraph tooManyNodes;
  // One node more than the encoder's limit; with no polys or edges, nothing else can cause the
  // refusal.
  tooManyNodes.nodes.resize(2'000'001);
  EXPECT_FALSE(encodeRgf(tooManyNodes).ok());
}

// Reading the extract ------------------------------------------------------------------------

TEST(ExtractReading, AWayCutByTheExtractBorderContinuesOnlyWhereItsNodesAre) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("zv-mapdata-cut-" + std::to_string(::getpid()) + ".osm");
  std::ofstream(path) << R"(<?xml version="1.0" encoding="UTF-8"?>
<osm version="0.6" generator="test">
  <node id="1" lat="32.70" lon="36.50"/>
  <node id="2" lat="32.71" lon="36.50"/>
  <node id="4" lat="32.73" lon="36.50"/>
  <node id="5" lat="32.74" lon="36.50"/>
  <node id="9" lat="32.75" lon="36.50"><tag k="place" v="village"/><tag k="name" v="قرية"/><tag k="name:en" v="Qarya"/><tag k="addr:district" v="شهبا"/></node>
  <way id="1"><nd ref="1"/><nd ref="2"/><nd ref="3"/><nd ref="4"/><nd ref="5"/><tag k="highway" v="track"/></way>
</osm>
)";
  auto extract = readExtract(path);
  // Removed before the assertions, because a failed ASSERT returns at once and would leave the
  // file behind.
  std::filesystem::remove(path);
  ASSERT_TRUE(extract.ok()) << extract.error().message;
  // The way lists nodes 1 to 5 but node 3 is not in the file, so it must come back as two roads,
  // 1-2 and 4-5. Joining 2 to 4 directly would invent a stretch of road.
  ASSERT_EQ(extract.value().roads.size(), 2u);
  EXPECT_EQ(extract.value().roads[0].nodes.size(), 2u);
  EXPECT_EQ(extract.value().roads[1].nodes.front().ref, 4);
  ASSERT_EQ(extract.value().places.size(), 1u);
  const PlaceNode& p = extract.value().places.front();
  EXPECT_EQ(p.place, "village");
  EXPECT_EQ(p.name, "قرية");
  EXPECT_EQ(p.nameEn, "Qarya");
  EXPECT_EQ(p.district, "شهبا");
  // Place positions are in degrees × 10^7, so 32.75 becomes 327500000.
  EXPECT_EQ(p.latE7, 327500000);
}

TEST(ExtractReading, AMissingFileIsAnError) {
  EXPECT_FALSE(readExtract("/nonexistent/zv-extract.osm.pbf").ok());
}

}  // namespace
}  // namespace zelvora::mapdata
