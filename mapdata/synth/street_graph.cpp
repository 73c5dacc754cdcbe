/*
 * Keeps the road network as indexed vertices and segments, tests whether traffic can get from each
 * vertex to the others, and writes the streets out as ways. Vertices must be added before the
 * segments that join them, since addSegment raises the degree at both ends. The repair and the
 * connectivity test both rest on componentOfVertex, which turns segments into directed edges and
 * labels the strongly connected parts. Export writes the one-way values as they stand, so repairs
 * belong before it.
 */
#include "mapdata/synth/street_graph.h"

#include <algorithm>

namespace zelvora::mapdata::synth {
namespace {

// Strongly connected components (Tarjan, iterative); returns the component of each vertex.
std::vector<int> components(std::size_t n, const std::vector<std::vector<int>>& out) {
  // index is the visiting order, -1 while unvisited; low is the smallest index found reachable
  // among vertices still on the stack.
  std::vector<int> index(n, -1), low(n, 0), comp(n, -1);
  std::vector<int> stack;
  std::vector<bool> onStack(n, false);
  int counter = 0, compCount = 0;
  struct Frame {
    int v;
    std::size_t next;
  };
  for (std::size_t root = 0; root < n; ++root) {
    if (index[root] >= 0) continue;
    std::vector<Frame> calls{{static_cast<int>(root), 0}};
    index[root] = low[root] = counter++;
    stack.push_back(static_cast<int>(root));
    onStack[root] = true;
    while (!calls.empty()) {
      // Each frame remembers its next edge, so the walk resumes without recursion. The push below
      // may move the frames, so f must not be used after it.
      auto& f = calls.back();
      const auto v = static_cast<std::size_t>(f.v);
      if (f.next < out[v].size()) {
        const auto w = static_cast<std::size_t>(out[v][f.next++]);
        if (index[w] < 0) {
          index[w] = low[w] = counter++;
          stack.push_back(static_cast<int>(w));
          onStack[w] = true;
          calls.push_back({static_cast<int>(w), 0});
        } else if (onStack[w]) {
          // A vertex already off the stack belongs to a finished component and must not lower low.
          low[v] = std::min(low[v], index[w]);
        }
        continue;
      }
      // No earlier vertex on the stack is reachable from v, so v and everything above it form one
      // component.
      if (low[v] == index[v]) {
        int w;
        do {
          w = stack.back();
          stack.pop_back();
          onStack[static_cast<std::size_t>(w)] = false;
          comp[static_cast<std::size_t>(w)] = compCount;
        } while (w != f.v);
        ++compCount;
      }
      calls.pop_back();
      if (!calls.empty()) {
        const auto parent = static_cast<std::size_t>(calls.back().v);
        low[parent] = std::min(low[parent], low[v]);
      }
    }
  }
  return comp;
}

Tags wayTags(const Segment& s) {
  Tags tags{{"highway", s.tags.highway}};
  if (!s.tags.nameAr.empty()) {
    tags.push_back({"name", s.tags.nameAr});
    tags.push_back({"name:ar", s.tags.nameAr});
  }
  if (!s.tags.nameEn.empty()) tags.push_back({"name:en", s.tags.nameEn});
  if (s.oneway == 1) tags.push_back({"oneway", "yes"});
  if (s.oneway == -1) tags.push_back({"oneway", "-1"});
  if (!s.tags.maxspeed.empty()) tags.push_back({"maxspeed", s.tags.maxspeed});
  return tags;
}

}  // namespace

int StreetGraph::addVertex(LatLon pos) {
  vertices_.push_back({pos, 0});
  return static_cast<int>(vertices_.size() - 1);
}

int StreetGraph::addSegment(Segment segment) {
  ++vertices_[static_cast<std::size_t>(segment.a)].degree;
  ++vertices_[static_cast<std::size_t>(segment.b)].degree;
  segments_.push_back(std::move(segment));
  return static_cast<int>(segments_.size() - 1);
}

void StreetGraph::addStreet(std::vector<int> segments) { streets_.push_back(std::move(segments)); }

std::vector<int> StreetGraph::componentOfVertex() const {
  std::vector<std::vector<int>> out(vertices_.size());
  for (const auto& s : segments_) {
    // A two-way segment has 0 and passes both tests, giving an edge each way.
    if (s.oneway >= 0) out[static_cast<std::size_t>(s.a)].push_back(s.b);
    if (s.oneway <= 0) out[static_cast<std::size_t>(s.b)].push_back(s.a);
  }
  return components(vertices_.size(), out);
}

bool StreetGraph::isStronglyConnected() const {
  const auto comp = componentOfVertex();
  // Components count from 0, so all zeros means a single one; an empty graph passes too.
  return std::all_of(comp.begin(), comp.end(), [](int c) { return c == 0; });
}

int StreetGraph::repairOneWays() {
  int turnedBack = 0;
  for (;;) {
    const auto comp = componentOfVertex();
    int changed = 0;
    for (auto& s : segments_) {
      // A one-way between two components lies on no cycle; made two-way, it merges them. Parts
      // with no segment between them stay apart, so the graph can still be disconnected
      // afterwards.
      if (s.oneway != 0 &&
          comp[static_cast<std::size_t>(s.a)] != comp[static_cast<std::size_t>(s.b)]) {
        s.oneway = 0;
        ++changed;
      }
    }
    if (changed == 0) return turnedBack;
    turnedBack += changed;
  }
}

void StreetGraph::exportTo(OsmModel& model) const {
  std::vector<std::int64_t> nodeOf(vertices_.size(), 0);
  auto vertexNode = [&](int v) {
    // 0 marks a vertex without a node yet; streets meeting at a vertex share the one made first.
    auto& id = nodeOf[static_cast<std::size_t>(v)];
    if (id == 0) id = model.addNode(vertices_[static_cast<std::size_t>(v)].pos);
    return id;
  };
  for (const auto& street : streets_) {
    std::vector<std::int64_t> refs;
    const Segment* current = nullptr;
    auto flush = [&] {
      // current still points at the last segment of the run that ended, so the way gets that run's
      // tags.
      if (current && refs.size() >= 2) model.addWay(refs, wayTags(*current));
      refs.clear();
    };
    for (const int id : street) {
      const Segment& s = segments_[static_cast<std::size_t>(id)];
      if (!current || !(current->tags == s.tags) || current->oneway != s.oneway) {
        flush();
        refs.push_back(vertexNode(s.a));
      }
      current = &s;
      for (const auto& p : s.shape) refs.push_back(model.addNode(p));
      refs.push_back(vertexNode(s.b));
    }
    flush();
  }
}

}  // namespace zelvora::mapdata::synth
