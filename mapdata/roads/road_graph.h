#pragma once

// The routing graph made from the extract's roads: junctions and end points become nodes,
// the road pieces between them become polys holding only their intermediate shape points,
// and each piece gives one directed edge per permitted direction, sorted by start node.

#include <cstdint>
#include <vector>

#include "mapdata/extract/extract.h"

namespace zelvora::mapdata {

struct PointE6 {
  std::int32_t lat = 0;  // degrees × 10^6, truncated
  std::int32_t lon = 0;
  bool operator==(const PointE6&) const = default;
};

struct GraphEdge {
  std::int32_t from = 0;
  std::int32_t to = 0;
  std::int32_t distM = 0;
  std::int32_t costDs = 0;
  std::int32_t polyRef = 0;  // p: poly p in stored order; -p-1: poly p walked backwards
  std::int8_t roadClass = 0;
  bool operator==(const GraphEdge&) const = default;
};

struct RoadGraph {
  std::vector<PointE6> nodes;
  std::vector<std::vector<PointE6>> polys;
  std::vector<GraphEdge> edges;  // ascending by from
};

// Pieces never hold more intermediate points than a poly's 16-bit count can say.
inline constexpr std::size_t kMaxPolyPoints = 65535;

RoadGraph buildRoadGraph(const std::vector<RoadWay>& roads);

// Fixed-point conversion used for every coordinate of the graph: truncation toward zero.
inline PointE6 toPointE6(const WayNode& n) { return {n.latE7 / 10, n.lonE7 / 10}; }

}  // namespace zelvora::mapdata
