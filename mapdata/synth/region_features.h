#pragma once

// Everything of the synthetic extract besides the roads: place nodes with their real names,
// the governorate boundary, land use and land cover, water, buildings and points of interest.

#include <vector>

#include "mapdata/synth/osm_model.h"
#include "mapdata/synth/rng.h"
#include "mapdata/synth/settlements.h"
#include "mapdata/synth/sources.h"
#include "mapdata/synth/street_graph.h"
#include "mapdata/synth/town_streets.h"

namespace zelvora::mapdata::synth {

// One place node per named place, tagged with its kind, names and district.
void addPlaceNodes(const Sources& sources, OsmModel& model);

void addGovernorateBoundary(const Sources& sources, OsmModel& model);

// Residential areas around the settlements, the city's commercial centre, industry and
// parks, fields, orchards and vineyards around the villages, woods and scrub further out.
void addLandUse(const std::vector<Settlement>& settlements, const std::vector<TownLayout>& towns,
                const StreetGraph& graph, OsmModel& model, Rng& rng);

// Reservoirs and the intermittent streams (wadis) running down to the west.
void addWater(const std::vector<Settlement>& settlements, OsmModel& model, Rng& rng);

void addBuildings(const std::vector<Settlement>& settlements, const std::vector<TownLayout>& towns,
                  const StreetGraph& graph, OsmModel& model, Rng& rng);

void addPointsOfInterest(const std::vector<Settlement>& settlements,
                         const std::vector<TownLayout>& towns, const StreetGraph& graph,
                         OsmModel& model, Rng& rng);

}  // namespace zelvora::mapdata::synth
