#pragma once

// The roads between settlements: a planar network over the settlements (a spanning tree plus
// short loops), classed the way the region's roads run (the trunk road towards the capital,
// primary roads from the city to the district seats, secondary roads to the subdistrict seats,
// tertiary roads to the towns, unclassified roads between villages), and tracks out into the
// fields and the desert.

#include <string>
#include <vector>

#include "mapdata/synth/rng.h"
#include "mapdata/synth/settlements.h"
#include "mapdata/synth/street_graph.h"
#include "mapdata/synth/town_streets.h"

namespace zelvora::mapdata::synth {

// A road leaving the region: where it crosses the edge, and where it leads.
struct RegionExit {
  LatLon pos;
  std::string highway;  // the class of the road that leads there
  std::string towardsAr;
  std::string towardsEn;
};

void layOutRuralRoads(const std::vector<Settlement>& settlements,
                      const std::vector<TownLayout>& towns, const std::vector<RegionExit>& exits,
                      StreetGraph& graph, Rng& rng);

// Dead-end tracks from the edge of villages and towns into the surrounding land.
void layOutFieldTracks(const std::vector<Settlement>& settlements,
                       const std::vector<TownLayout>& towns, StreetGraph& graph, Rng& rng);

}  // namespace zelvora::mapdata::synth
