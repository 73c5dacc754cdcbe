#pragma once

// The street network inside one settlement: a loosely drawn grid, turned and jittered,
// clipped to an irregular outline, thinned to a tree plus some loops, with main streets
// through the centre of villages and towns, arterials and one-way streets in the city and
// the seats.

#include <vector>

#include "mapdata/synth/rng.h"
#include "mapdata/synth/settlements.h"
#include "mapdata/synth/street_graph.h"

namespace zelvora::mapdata::synth {

struct TownLayout {
  std::vector<int> vertices;
  std::vector<int> segments;
  // Where roads from outside may join: outer vertices with room for more streets, the ends
  // of the main streets first.
  std::vector<int> gates;
  std::vector<int> mainGates;  // the ends of the main streets among them
  // The segments of each main street through the centre (none in the city and hamlets), so
  // that a country road entering at its end can carry its class through the settlement.
  std::vector<std::vector<int>> mainStreets;
};

TownLayout layOutTown(const Settlement& settlement, StreetGraph& graph, Rng& rng);

}  // namespace zelvora::mapdata::synth
