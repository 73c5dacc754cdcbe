#include "mapdata/synth/rural_roads.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <queue>
#include <string_view>

#include "mapdata/synth/union_find.h"

namespace zelvora::mapdata::synth {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kMaxRoadM = 16000;
constexpr double kMaxLoopM = 7000;
constexpr double kMinAngle = kPi / 6;  // roads leaving one place keep at least this apart

// Higher classes first; a road on the path of several classes takes the highest.
constexpr std::array<std::string_view, 6> kClassOrder{"trunk",    "primary",      "secondary",
                                                      "tertiary", "unclassified", "track"};
int classRank(std::string_view highway) {
  return static_cast<int>(std::find(kClassOrder.begin(), kClassOrder.end(), highway) -
                          kClassOrder.begin());
}

struct Place {
  LatLon pos;
  double clearM;  // how far from the centre roads of others must stay
  std::string nameAr, nameEn;
  double loopShare;  // chance that a short loop to this place is built
};

// Larger places have more roads.
double loopShareOf(SettlementKind kind) {
  if (kind <= SettlementKind::kDistrictSeat) return 1.0;
  if (kind <= SettlementKind::kTown) return 0.75;
  return kind == SettlementKind::kVillage ? 0.45 : 0.3;
}

struct Link {
  Link(std::size_t from, std::size_t to, double centres, double open, bool taken = false)
      : a(from), b(to), spanM(centres), lengthM(open), chosen(taken) {}
  std::size_t a, b;
  double spanM;    // between the centres of the two places
  double lengthM;  // between their edges
  bool chosen;
  bool tree = false;  // part of the spanning tree rather than a loop
  std::string highway = "unclassified";
  std::string nameAr, nameEn;
  std::string maxspeed;
};

double bearing(LatLon from, LatLon to) {
  const Vec2 d = LocalFrame{from}.toLocal(to);
  return std::atan2(d.y, d.x);
}

double angleBetween(double a, double b) {
  double d = std::fmod(std::abs(a - b), 2 * kPi);
  return d > kPi ? 2 * kPi - d : d;
}

// Candidate links: pairs whose straight line keeps clear of every other settlement.
std::vector<Link> candidateLinks(const std::vector<Place>& places) {
  std::vector<Link> links;
  for (std::size_t a = 0; a < places.size(); ++a) {
    for (std::size_t b = a + 1; b < places.size(); ++b) {
      const double d = distanceM(places[a].pos, places[b].pos);
      if (d > kMaxRoadM) continue;
      bool clear = true;
      for (std::size_t c = 0; c < places.size() && clear; ++c) {
        if (c == a || c == b) continue;
        clear = distanceToSegmentM(places[c].pos, places[a].pos, places[b].pos) >=
                places[c].clearM + 100;
      }
      // Roads run from edge to edge: what counts is the open country between the two.
      if (clear)
        links.emplace_back(a, b, d, std::max(0.0, d - places[a].clearM - places[b].clearM));
    }
  }
  std::sort(links.begin(), links.end(),
            [](const Link& x, const Link& y) { return x.lengthM < y.lengthM; });
  return links;
}

// Chosen links never cross: a spanning tree of the shortest links first, then short loops
// that leave each end in a direction of their own.
void chooseNetwork(const std::vector<Place>& places, std::vector<Link>& links, Rng& rng) {
  const LocalFrame region{places.front().pos};
  std::vector<Vec2> at;
  at.reserve(places.size());
  for (const auto& p : places) at.push_back(region.toLocal(p.pos));
  std::vector<const Link*> chosen;
  auto crossesChosen = [&](const Link& l) {
    return std::any_of(chosen.begin(), chosen.end(), [&](const Link* c) {
      return segmentsCross(at[l.a], at[l.b], at[c->a], at[c->b]);
    });
  };
  std::vector<std::vector<double>> directions(places.size());
  auto take = [&](Link& l) {
    l.chosen = true;
    chosen.push_back(&l);
    directions[l.a].push_back(bearing(places[l.a].pos, places[l.b].pos));
    directions[l.b].push_back(bearing(places[l.b].pos, places[l.a].pos));
  };

  UnionFind tree(places.size());
  for (auto& l : links) {
    if (tree.find(l.a) != tree.find(l.b) && !crossesChosen(l)) {
      tree.unite(l.a, l.b);
      take(l);
      l.tree = true;
    }
  }
  // Places the candidates could not join get the shortest link to the rest.
  std::vector<Link> joins;
  for (;;) {
    double best = std::numeric_limits<double>::infinity();
    std::size_t ba = 0, bb = 0;
    for (std::size_t a = 0; a < places.size(); ++a) {
      for (std::size_t b = a + 1; b < places.size(); ++b) {
        if (tree.find(a) == tree.find(b)) continue;
        const double d = distanceM(places[a].pos, places[b].pos);
        if (d < best) best = d, ba = a, bb = b;
      }
    }
    if (!std::isfinite(best)) break;
    tree.unite(ba, bb);
    joins.emplace_back(ba, bb, best, best, true);
  }
  auto apart = [&](std::size_t p, double dir) {
    return std::all_of(directions[p].begin(), directions[p].end(),
                       [&](double other) { return angleBetween(dir, other) >= kMinAngle; });
  };
  for (auto& l : links) {
    const double share = std::max(places[l.a].loopShare, places[l.b].loopShare);
    if (l.chosen || l.lengthM > kMaxLoopM || !rng.chance(share)) continue;
    if (!apart(l.a, bearing(places[l.a].pos, places[l.b].pos)) ||
        !apart(l.b, bearing(places[l.b].pos, places[l.a].pos)) || crossesChosen(l)) {
      continue;
    }
    take(l);
  }
  links.insert(links.end(), joins.begin(), joins.end());
}

// Marks the links on the shortest path between two places with a class and a road name.
void classPath(const std::vector<Place>& places, std::vector<Link>& links, std::size_t from,
               std::size_t to, const std::string& highway, const std::string& maxspeed) {
  std::vector<std::vector<std::size_t>> adjacent(places.size());
  for (std::size_t k = 0; k < links.size(); ++k) {
    if (!links[k].chosen) continue;
    adjacent[links[k].a].push_back(k);
    adjacent[links[k].b].push_back(k);
  }
  std::vector<double> dist(places.size(), std::numeric_limits<double>::infinity());
  std::vector<std::size_t> via(places.size(), links.size());
  using Item = std::pair<double, std::size_t>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
  dist[from] = 0;
  queue.push({0, from});
  while (!queue.empty()) {
    const auto [d, p] = queue.top();
    queue.pop();
    if (d > dist[p]) continue;
    for (const auto k : adjacent[p]) {
      const std::size_t q = links[k].a == p ? links[k].b : links[k].a;
      if (d + links[k].spanM < dist[q]) {
        dist[q] = d + links[k].spanM;
        via[q] = k;
        queue.push({dist[q], q});
      }
    }
  }
  const std::string nameAr = "طريق " + places[from].nameAr + " - " + places[to].nameAr;
  const std::string nameEn = places[from].nameEn + " - " + places[to].nameEn + " Road";
  for (std::size_t p = to; p != from && via[p] < links.size();) {
    auto& l = links[via[p]];
    if (classRank(highway) < classRank(l.highway)) {
      l.highway = highway;
      l.maxspeed = maxspeed;
      if (classRank(highway) <= classRank("secondary")) {
        l.nameAr = nameAr;
        l.nameEn = nameEn;
      }
    }
    p = l.a == p ? l.b : l.a;
  }
}

// The gate of a settlement that best faces a direction, preferring gates not yet used.
int gateTowards(const TownLayout& town, const StreetGraph& graph, LatLon centre, double dir,
                std::vector<int>& used) {
  int best = -1;
  double bestScore = -std::numeric_limits<double>::infinity();
  for (const int g : town.gates) {
    if (graph.degree(g) >= kMaxDegree) continue;
    const LatLon p = graph.position(g);
    const double reach = distanceM(centre, p);
    double score = std::cos(angleBetween(bearing(centre, p), dir)) * (1 + reach / 2000);
    if (std::find(used.begin(), used.end(), g) != used.end()) score -= 0.4;
    if (std::find(town.mainGates.begin(), town.mainGates.end(), g) != town.mainGates.end()) {
      score += 0.3;
    }
    if (score > bestScore) bestScore = score, best = g;
  }
  if (best >= 0) used.push_back(best);
  return best;
}

// A country road between two points: shape points every 70 to 90 metres along a gentle
// curve that starts and ends on the straight line.
std::vector<LatLon> roadShape(LatLon a, LatLon b, const std::string& highway, Rng& rng) {
  const LocalFrame frame{a};
  const Vec2 end = frame.toLocal(b);
  const double length = end.length();
  const bool major = classRank(highway) <= classRank("secondary");
  const double step = major ? 90 : 70;
  const double amplitude = std::min(400.0, (major ? 0.02 : 0.035) * length);
  const int pieces = std::max(1, static_cast<int>(length / step));
  double weights[4];
  double total = 0;
  for (auto& w : weights) total += std::abs(w = rng.range(-1, 1));
  std::vector<LatLon> shape;
  for (int k = 1; k < pieces; ++k) {
    const double t = static_cast<double>(k) / pieces;
    const double wave = weights[0] * std::sin(kPi * t) + weights[1] * std::sin(2 * kPi * t) +
                        weights[2] * std::sin(3 * kPi * t) + weights[3] * std::sin(5 * kPi * t);
    const Vec2 p = end * t + end.normal() * (1 / std::max(length, 1.0)) *
                                 (amplitude * wave / std::max(total, 1e-9));
    shape.push_back(frame.toLatLon(p));
  }
  return shape;
}

// A dead-end lane or track leaving a point at an angle to the road it starts from.
void addSideRoad(StreetGraph& graph, int from, double roadBearing, Rng& rng) {
  const LatLon start = graph.position(from);
  const double side = rng.chance(0.5) ? 1 : -1;
  const double dir = roadBearing + side * rng.range(kPi / 3, 2 * kPi / 3);
  const LatLon end = LocalFrame{start}.toLatLon(Vec2{rng.range(250, 1100), 0}.rotated(dir));
  const std::string highway = rng.chance(0.75) ? "track" : "unclassified";
  Segment seg;
  seg.a = from;
  seg.b = graph.addVertex(end);
  seg.tags = {highway, "", "", ""};
  seg.shape = roadShape(start, end, highway, rng);
  graph.addStreet({graph.addSegment(std::move(seg))});
}

// The road from a to b along its shape, with lanes and tracks branching off every few
// kilometres; returns its segments in order.
std::vector<int> withSideRoads(StreetGraph& graph, int a, int b, const std::vector<LatLon>& shape,
                               const RoadTags& tags, Rng& rng) {
  std::vector<int> segments;
  std::vector<LatLon> piece;
  int from = a;
  double run = 0, next = rng.range(800, 3000);
  LatLon last = graph.position(a);
  for (std::size_t k = 0; k < shape.size(); ++k) {
    run += distanceM(last, shape[k]);
    last = shape[k];
    if (run < next || k + 3 >= shape.size()) {
      piece.push_back(shape[k]);
      continue;
    }
    const int junction = graph.addVertex(shape[k]);
    segments.push_back(graph.addSegment({from, junction, piece, tags, 0}));
    addSideRoad(graph, junction, bearing(shape[k - 1], shape[k + 1]), rng);
    piece.clear();
    from = junction;
    run = 0;
    next = rng.range(800, 3000);
  }
  segments.push_back(graph.addSegment({from, b, piece, tags, 0}));
  return segments;
}

}  // namespace

void layOutRuralRoads(const std::vector<Settlement>& settlements,
                      const std::vector<TownLayout>& towns, const std::vector<RegionExit>& exits,
                      StreetGraph& graph, Rng& rng) {
  std::vector<Place> places;
  places.reserve(settlements.size() + exits.size());
  for (const auto& s : settlements) {
    places.push_back(
        {s.centre, s.radiusM * kOutlineReach, s.nameAr, s.nameEn, loopShareOf(s.kind)});
  }
  for (const auto& e : exits) places.push_back({e.pos, 0, e.towardsAr, e.towardsEn, 0});
  std::vector<Link> links = candidateLinks(places);
  chooseNetwork(places, links, rng);

  auto first = [&](SettlementKind kind) {
    for (std::size_t i = 0; i < settlements.size(); ++i) {
      if (settlements[i].kind == kind) return i;
    }
    return settlements.size();
  };
  const std::size_t city = first(SettlementKind::kCity);
  std::vector<std::size_t> seats;  // district seats
  for (std::size_t i = 0; i < settlements.size(); ++i) {
    if (settlements[i].kind == SettlementKind::kDistrictSeat) seats.push_back(i);
  }
  // Towards the region's exits, then from the city to the district seats, from each
  // subdistrict seat to the seat of its district, and from each town to the nearest seat.
  // Roads to the exits of the lower classes are those of the last link only.
  for (std::size_t e = 0; e < exits.size(); ++e) {
    const std::size_t exit = settlements.size() + e;
    if (classRank(exits[e].highway) <= classRank("secondary")) {
      classPath(places, links, city, exit, exits[e].highway,
                exits[e].highway == "trunk" ? "100" : "");
      continue;
    }
    for (auto& l : links) {
      if (l.chosen && (l.a == exit || l.b == exit)) l.highway = exits[e].highway;
    }
  }
  for (const auto seat : seats) classPath(places, links, city, seat, "primary", "");
  for (std::size_t i = 0; i < settlements.size(); ++i) {
    const auto& s = settlements[i];
    if (s.kind == SettlementKind::kSubdistrictSeat) {
      std::size_t target = city;
      for (const auto seat : seats) {
        if (settlements[seat].districtAr == s.districtAr) target = seat;
      }
      classPath(places, links, i, target, "secondary", "");
    } else if (s.kind == SettlementKind::kTown) {
      std::size_t target = city;
      double best = distanceM(s.centre, settlements[city].centre);
      for (std::size_t j = 0; j < settlements.size(); ++j) {
        if (settlements[j].kind > SettlementKind::kSubdistrictSeat) continue;
        const double d = distanceM(s.centre, settlements[j].centre);
        if (d < best) best = d, target = j;
      }
      classPath(places, links, i, target, "tertiary", "");
    }
  }

  // The tree's links between named places are the tertiary roads that reach every village;
  // loops and the roads to unnamed hamlets stay unclassified.
  for (auto& l : links) {
    const bool named = l.a < settlements.size() && l.b < settlements.size() &&
                       !settlements[l.a].nameAr.empty() && !settlements[l.b].nameAr.empty();
    if (l.chosen && l.tree && named && l.highway == "unclassified") l.highway = "tertiary";
  }

  std::vector<std::vector<int>> usedGates(settlements.size());
  std::vector<int> exitVertex;
  exitVertex.reserve(exits.size());
  for (const auto& e : exits) exitVertex.push_back(graph.addVertex(e.pos));
  auto endpoint = [&](std::size_t place, LatLon towards) {
    if (place >= settlements.size()) return exitVertex[place - settlements.size()];
    return gateTowards(towns[place], graph, settlements[place].centre,
                       bearing(settlements[place].centre, towards), usedGates[place]);
  };
  // A road of a higher class than the main street it continues is carried through.
  auto carryThrough = [&](std::size_t place, int gate, const RoadTags& tags) {
    if (place >= settlements.size() || classRank(tags.highway) > classRank("tertiary")) return;
    for (const auto& street : towns[place].mainStreets) {
      const bool here = std::any_of(street.begin(), street.end(), [&](int id) {
        return graph.segment(id).a == gate || graph.segment(id).b == gate;
      });
      if (!here) continue;
      for (const int id : street) {
        if (classRank(tags.highway) < classRank(graph.segment(id).tags.highway)) {
          graph.retag(id, tags);
        }
      }
    }
  };
  for (const auto& l : links) {
    if (!l.chosen) continue;
    const int a = endpoint(l.a, places[l.b].pos);
    const int b = endpoint(l.b, places[l.a].pos);
    if (a < 0 || b < 0 || a == b) continue;
    const RoadTags tags{l.highway, l.nameAr, l.nameEn, l.maxspeed};
    carryThrough(l.a, a, tags);
    carryThrough(l.b, b, tags);
    const auto shape = roadShape(graph.position(a), graph.position(b), l.highway, rng);
    graph.addStreet(withSideRoads(graph, a, b, shape, tags, rng));
  }
}

void layOutFieldTracks(const std::vector<Settlement>& settlements,
                       const std::vector<TownLayout>& towns, StreetGraph& graph, Rng& rng) {
  for (std::size_t i = 0; i < settlements.size(); ++i) {
    const auto& s = settlements[i];
    if (s.kind == SettlementKind::kCity) continue;
    const auto count = rng.below(4);
    for (std::uint64_t t = 0; t < count; ++t) {
      const auto& gates = towns[i].gates;
      const int from = gates[rng.below(gates.size())];
      if (graph.degree(from) >= kMaxDegree) continue;
      const LatLon start = graph.position(from);
      const double dir = bearing(s.centre, start) + rng.range(-0.45, 0.45);
      const double length = rng.range(400, 1800);
      const LatLon end = LocalFrame{start}.toLatLon(Vec2{length, 0}.rotated(dir));
      const bool clear = std::all_of(settlements.begin(), settlements.end(), [&](const auto& o) {
        return &o == &s ||
               distanceToSegmentM(o.centre, start, end) > o.radiusM * kOutlineReach + 80;
      });
      if (!clear) continue;
      Segment seg;
      seg.a = from;
      seg.b = graph.addVertex(end);
      seg.tags = {"track", "", "", ""};
      seg.shape = roadShape(start, end, "track", rng);
      graph.addStreet({graph.addSegment(std::move(seg))});
    }
  }
}

}  // namespace zelvora::mapdata::synth
