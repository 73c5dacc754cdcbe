#include "mapdata/synth/town_streets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <numeric>

#include "mapdata/synth/union_find.h"

namespace zelvora::mapdata::synth {
namespace {

constexpr double kPi = std::numbers::pi;

struct StreetName {
  const char* ar;
  const char* en;
};
// Names of the city's arterials (synthetic, like the rest of the network): the two centre
// lines, the outer rows and columns, the diagonal avenue.
constexpr std::array<StreetName, 7> kArterialNames{{
    {"شارع المحافظة", "Governorate Street"},
    {"شارع الشهداء", "Martyrs Street"},
    {"شارع الاستقلال", "Independence Street"},
    {"شارع قنوات", "Qanawat Street"},
    {"شارع الجلاء", "Evacuation Street"},
    {"شارع تشرين", "Tishreen Street"},
    {"شارع الجبل", "Mountain Street"},
}};

enum class Direction { kRow, kColumn, kDiagonal };

struct GridEdge {
  int i, j;  // grid position of the lower end
  Direction direction;
  int line;  // row j, column i, or 0 for the diagonal
  double weight;
  bool arterial = false;
  bool chosen = false;
};

bool isCity(const Settlement& s) { return s.kind == SettlementKind::kCity; }
bool hasMainStreets(const Settlement& s) { return s.kind < SettlementKind::kHamlet; }

// The centre lines of every village and town are its main streets; the city has arterials on
// every seventh line and a diagonal avenue through its centre.
constexpr int kArterialStep = 7;
bool isArterialLine(const Settlement& s, int line) {
  if (!hasMainStreets(s)) return false;
  return line == 0 || (isCity(s) && line % kArterialStep == 0);
}

RoadTags tagsFor(const Settlement& s, const GridEdge& e) {
  if (!e.arterial) return {"residential", "", "", ""};
  if (s.kind == SettlementKind::kVillage) return {"unclassified", "", "", ""};
  if (!isCity(s)) return {"tertiary", "", "", ""};
  std::size_t slot = 6;
  if (e.direction != Direction::kDiagonal) {
    const int outward = std::min(2, std::abs(e.line) / kArterialStep);
    slot = (e.direction == Direction::kRow ? 0u : 3u) + static_cast<std::size_t>(outward);
  }
  const auto& name = kArterialNames[slot];
  return {e.line == 0 && e.direction != Direction::kDiagonal ? "secondary" : "tertiary", name.ar,
          name.en, ""};
}

// One-way streets in alternating directions: rows and columns of the city centre, rows of the
// district seats and of the subdistrict seats' centres.
int onewayFor(const Settlement& s, const GridEdge& e, double distanceFromCentre) {
  if (e.arterial || e.direction == Direction::kDiagonal || e.line == 0) return 0;
  double reach = 0;
  int lines = 0;
  if (isCity(s)) {
    reach = e.direction == Direction::kRow ? 0.6 : 0.4;
    lines = 40;
  } else if (e.direction == Direction::kRow && s.kind == SettlementKind::kDistrictSeat) {
    reach = 0.65;
    lines = 8;
  } else if (e.direction == Direction::kRow && s.kind == SettlementKind::kSubdistrictSeat) {
    reach = 0.45;
    lines = 3;
  }
  if (std::abs(e.line) > lines || distanceFromCentre > reach * s.radiusM) return 0;
  return e.line % 2 == 0 ? 1 : -1;
}

}  // namespace

TownLayout layOutTown(const Settlement& settlement, StreetGraph& graph, Rng& rng) {
  const LocalFrame frame{settlement.centre};
  const double spacing = settlement.spacingM;
  const double radius = settlement.radiusM;
  const double turn = rng.range(0, kPi / 2);
  const double p2 = rng.range(0, 2 * kPi), p3 = rng.range(0, 2 * kPi), p5 = rng.range(0, 2 * kPi);
  auto outline = [&](double angle) {
    return 1 + 0.13 * std::sin(2 * angle + p2) + 0.08 * std::sin(3 * angle + p3) +
           0.04 * std::sin(5 * angle + p5);
  };
  const int half = static_cast<int>(std::ceil(radius * kOutlineReach / spacing)) + 1;
  const int side = 2 * half + 1;
  auto cell = [&](int i, int j) {
    return static_cast<std::size_t>(j + half) * static_cast<std::size_t>(side) +
           static_cast<std::size_t>(i + half);
  };

  // Grid points inside the outline.
  std::vector<Vec2> at(static_cast<std::size_t>(side * side));
  std::vector<bool> inside(at.size(), false);
  for (int j = -half; j <= half; ++j) {
    for (int i = -half; i <= half; ++i) {
      const double jitter = (i == 0 && j == 0) ? 0 : 0.15 * spacing;
      const Vec2 local =
          Vec2{i * spacing + rng.range(-jitter, jitter), j * spacing + rng.range(-jitter, jitter)}
              .rotated(turn);
      at[cell(i, j)] = local;
      inside[cell(i, j)] = local.length() <= radius * outline(std::atan2(local.y, local.x));
    }
  }
  inside[cell(0, 0)] = inside[cell(1, 0)] = true;  // even the smallest hamlet has a street

  std::vector<GridEdge> edges;
  for (int j = -half; j <= half; ++j) {
    for (int i = -half; i <= half; ++i) {
      if (!inside[cell(i, j)]) continue;
      if (i < half && inside[cell(i + 1, j)]) {
        edges.push_back({i, j, Direction::kRow, j, rng.uniform(), isArterialLine(settlement, j)});
      }
      if (j < half && inside[cell(i, j + 1)]) {
        edges.push_back(
            {i, j, Direction::kColumn, i, rng.uniform(), isArterialLine(settlement, i)});
      }
      if (isCity(settlement) && i == j && i < half && inside[cell(i + 1, j + 1)]) {
        edges.push_back({i, j, Direction::kDiagonal, 0, rng.uniform(), true});
      }
    }
  }
  auto ends = [&](const GridEdge& e) {
    switch (e.direction) {
      case Direction::kRow:
        return std::pair{cell(e.i, e.j), cell(e.i + 1, e.j)};
      case Direction::kColumn:
        return std::pair{cell(e.i, e.j), cell(e.i, e.j + 1)};
      case Direction::kDiagonal:
        break;
    }
    return std::pair{cell(e.i, e.j), cell(e.i + 1, e.j + 1)};
  };

  // A random spanning tree keeps every street reachable; arterials and a share of the other
  // edges come back as loops.
  const double loopShare = isCity(settlement) ? 0.62 : hasMainStreets(settlement) ? 0.46 : 0.3;
  std::vector<std::size_t> byWeight(edges.size());
  std::iota(byWeight.begin(), byWeight.end(), 0);
  std::sort(byWeight.begin(), byWeight.end(), [&](std::size_t a, std::size_t b) {
    if (edges[a].arterial != edges[b].arterial) return edges[a].arterial;
    return edges[a].weight < edges[b].weight;
  });
  UnionFind tree(at.size());
  for (const auto k : byWeight) {
    auto& e = edges[k];
    const auto [a, b] = ends(e);
    e.chosen = tree.unite(a, b) || e.arterial || rng.chance(loopShare);
  }

  // Only the part holding the centre is kept (the outline may cut off a corner).
  UnionFind reach(at.size());
  for (const auto& e : edges) {
    if (e.chosen) reach.unite(ends(e).first, ends(e).second);
  }
  const std::size_t centreRoot = reach.find(cell(0, 0));

  TownLayout layout;
  std::map<std::size_t, int> vertexOf;
  auto vertex = [&](std::size_t c) {
    auto [it, added] = vertexOf.try_emplace(c, 0);
    if (added) {
      it->second = graph.addVertex(frame.toLatLon(at[c]));
      layout.vertices.push_back(it->second);
    }
    return it->second;
  };
  std::map<std::pair<Direction, int>, std::vector<int>> lines;  // segments of each line in order
  for (const auto& e : edges) {
    const auto [a, b] = ends(e);
    if (!e.chosen || reach.find(a) != centreRoot) continue;
    Segment seg;
    seg.a = vertex(a);
    seg.b = vertex(b);
    seg.tags = tagsFor(settlement, e);
    seg.oneway = onewayFor(settlement, e, ((at[a] + at[b]) * 0.5).length());
    // Most streets bend a little.
    const Vec2 d = at[b] - at[a];
    const double roll = rng.uniform();
    const int bends = roll < 0.4 ? 0 : roll < 0.7 ? 1 : roll < 0.9 ? 2 : 3;
    for (int k = 1; k <= bends; ++k) {
      const double t = static_cast<double>(k) / (bends + 1);
      const Vec2 p = at[a] + d * t + d.normal() * rng.range(-0.05, 0.05);
      seg.shape.push_back(frame.toLatLon(p));
    }
    const int id = graph.addSegment(std::move(seg));
    layout.segments.push_back(id);
    lines[{e.direction, e.line}].push_back(id);
  }

  if (hasMainStreets(settlement) && !isCity(settlement)) {
    for (const auto direction : {Direction::kRow, Direction::kColumn}) {
      layout.mainStreets.push_back(lines[{direction, 0}]);
    }
  }

  // Each line is drawn as streets along its runs of consecutive segments.
  for (auto& [key, segs] : lines) {
    std::vector<int> run;
    for (const int id : segs) {
      if (!run.empty() && graph.segment(run.back()).b != graph.segment(id).a) {
        graph.addStreet(run);
        run.clear();
      }
      run.push_back(id);
    }
    if (!run.empty()) graph.addStreet(run);
  }

  // Service roads into a few blocks of the city and the towns, diagonally so that they meet
  // no other street.
  if (settlement.kind <= SettlementKind::kTown) {
    const std::vector<int> streetVertices = layout.vertices;
    for (const int v : streetVertices) {
      if (graph.degree(v) > 3 || !rng.chance(0.05)) continue;
      const Vec2 from = frame.toLocal(graph.position(v));
      const double angle = turn + kPi / 4 + kPi / 2 * static_cast<double>(rng.below(4));
      const Vec2 to = from + Vec2{0.45 * spacing, 0}.rotated(angle);
      Segment seg;
      seg.a = v;
      seg.b = graph.addVertex(frame.toLatLon(to));
      seg.tags = {"service", "", "", ""};
      layout.vertices.push_back(seg.b);
      const int id = graph.addSegment(std::move(seg));
      layout.segments.push_back(id);
      graph.addStreet({id});
    }
  }

  // Gates: the ends of the main streets, where roads from outside continue them, then the
  // other outer vertices with room left, outermost first.
  std::vector<std::pair<double, int>> outer;
  for (const auto& [c, v] : vertexOf) {
    const Vec2 p = at[c];
    const double edge = p.length() / (radius * outline(std::atan2(p.y, p.x)));
    if (edge < 0.6 || graph.degree(v) > 3) continue;
    const int i = static_cast<int>(c % static_cast<std::size_t>(side)) - half;
    const int j = static_cast<int>(c / static_cast<std::size_t>(side)) - half;
    const bool mainEnd = hasMainStreets(settlement) && (i == 0 || j == 0) && graph.degree(v) <= 2;
    outer.emplace_back(mainEnd ? -2 - edge : -edge, v);
  }
  std::sort(outer.begin(), outer.end());
  for (const auto& [score, v] : outer) {
    layout.gates.push_back(v);
    if (score < -2) layout.mainGates.push_back(v);
  }
  if (layout.gates.empty()) layout.gates = layout.vertices;
  return layout;
}

}  // namespace zelvora::mapdata::synth
