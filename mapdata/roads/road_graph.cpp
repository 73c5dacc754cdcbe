#include "mapdata/roads/road_graph.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "mapdata/geo/sphere.h"
#include "mapdata/roads/road_rules.h"

namespace zelvora::mapdata {
namespace {

// A road's node list without repeated consecutive references (they add no geometry and
// would make zero-length pieces).
std::vector<WayNode> distinctRun(const RoadWay& road) {
  std::vector<WayNode> run;
  for (const auto& n : road.nodes) {
    if (run.empty() || run.back().ref != n.ref) run.push_back(n);
  }
  return run;
}

struct Prepared {
  const RoadWay* road;
  std::vector<WayNode> run;
  std::int8_t roadClass;
};

// Positions in a run where a piece must end: both ends, nodes shared with another road or
// visited twice, plus the splits that keep pieces from starting and ending on one node and
// from outgrowing a poly's point count.
class Junctions {
 public:
  explicit Junctions(const std::vector<Prepared>& ways) {
    std::unordered_map<std::int64_t, int> uses;
    for (const auto& w : ways) {
      for (const auto& n : w.run) ++uses[n.ref];
      refs_.insert(w.run.front().ref);
      refs_.insert(w.run.back().ref);
    }
    for (const auto& [ref, count] : uses) {
      if (count >= 2) refs_.insert(ref);
    }
    for (const auto& w : ways) splitLoopsAndLongPieces(w.run);
  }

  bool contains(std::int64_t ref) const { return refs_.contains(ref); }

 private:
  void splitLoopsAndLongPieces(const std::vector<WayNode>& run) {
    std::size_t start = 0;
    for (std::size_t i = 1; i < run.size(); ++i) {
      if (i - start - 1 == kMaxPolyPoints) {
        refs_.insert(run[i].ref);
      } else if (!refs_.contains(run[i].ref)) {
        continue;
      }
      if (run[i].ref == run[start].ref) refs_.insert(run[start + (i - start) / 2].ref);
      start = i;
    }
  }

  std::unordered_set<std::int64_t> refs_;
};

double pieceLengthM(const std::vector<PointE6>& points) {
  double metres = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    metres += greatCircleMetres(points[i - 1].lat / 1e6, points[i - 1].lon / 1e6,
                                points[i].lat / 1e6, points[i].lon / 1e6);
  }
  return metres;
}

}  // namespace

RoadGraph buildRoadGraph(const std::vector<RoadWay>& roads) {
  std::vector<Prepared> ways;
  for (const auto& road : roads) {
    if (!isRoutable(road)) continue;
    auto run = distinctRun(road);
    if (run.size() < 2) continue;
    ways.push_back({&road, std::move(run), *roadClassOf(road.highway)});
  }
  const Junctions junctions{ways};

  RoadGraph graph;
  std::unordered_map<std::int64_t, std::int32_t> nodeIndex;
  auto indexOf = [&](const WayNode& n) {
    auto [it, added] = nodeIndex.try_emplace(n.ref, static_cast<std::int32_t>(graph.nodes.size()));
    if (added) graph.nodes.push_back(toPointE6(n));
    return it->second;
  };

  std::vector<GraphEdge> edges;
  for (const auto& w : ways) {
    const Travel travel = travelOf(*w.road);
    const double speedKmh = parseMaxspeedKmh(w.road->maxspeed).value_or(classSpeedKmh(w.roadClass));
    std::size_t start = 0;
    for (std::size_t i = 1; i < w.run.size(); ++i) {
      if (!junctions.contains(w.run[i].ref)) continue;
      std::vector<PointE6> points;
      for (std::size_t k = start; k <= i; ++k) points.push_back(toPointE6(w.run[k]));
      std::int32_t from = indexOf(w.run[start]);
      std::int32_t to = indexOf(w.run[i]);
      // A piece driven only against its drawing direction is stored turned round, so that
      // every poly has its forward edge.
      if (travel == Travel::kBackward) {
        std::reverse(points.begin(), points.end());
        std::swap(from, to);
      }
      const double metres = pieceLengthM(points);
      const auto distM = static_cast<std::int32_t>(std::llround(metres));
      const auto costDs = static_cast<std::int32_t>(std::llround(metres / (speedKmh / 3.6) * 10));
      const auto poly = static_cast<std::int32_t>(graph.polys.size());
      graph.polys.emplace_back(points.begin() + 1, points.end() - 1);
      edges.push_back({from, to, distM, costDs, poly, w.roadClass});
      if (travel == Travel::kBoth)
        edges.push_back({to, from, distM, costDs, -poly - 1, w.roadClass});
      start = i;
    }
  }
  std::stable_sort(edges.begin(), edges.end(),
                   [](const GraphEdge& a, const GraphEdge& b) { return a.from < b.from; });
  graph.edges = std::move(edges);
  return graph;
}

}  // namespace zelvora::mapdata
