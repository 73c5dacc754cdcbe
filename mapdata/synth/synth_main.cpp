// zelvora-mapdata-synth: writes the synthetic OpenStreetMap extract of the As-Suwayda region.
//
//   zelvora-mapdata-synth <sources-folder> <seed> <out.osm.pbf>
//
// The same sources and seed always give the same file.

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "mapdata/synth/osm_writer.h"
#include "mapdata/synth/region_features.h"
#include "mapdata/synth/rural_roads.h"
#include "mapdata/synth/settlements.h"
#include "mapdata/synth/sources.h"
#include "mapdata/synth/street_graph.h"
#include "mapdata/synth/town_streets.h"

namespace zelvora::mapdata::synth {
namespace {

// The extract's bounding box is the map archive's: tiles are cut to it.
constexpr ExtractBounds kBounds{36.2, 32.2, 37.35, 33.05};

// Where the region's through roads leave it.
const std::vector<RegionExit> kExits{
    {{33.099, 36.41}, "trunk", "دمشق", "Damascus"},
    {{32.62, 36.151}, "secondary", "درعا", "Daraa"},
    {{32.57, 37.399}, "track", "البادية", "Badia"},
    {{32.268, 36.735}, "track", "الحدود", "Border"},
};

// Stream numbers of the random draws, one per part of the region.
enum Stream : std::uint64_t {
  kSettlements = 1,
  // Numbers count on from 1 up to 7 for kPois. Inserting a part in the middle renumbers those
  // after it and so changes their draws for the same seed.
  kRural,
  kTracks,
  kLand,
  kWater,
  kBuildings,
  kPois,
  // Town i draws from stream 1000 + i, clear of the low numbers above.
  kTowns = 1000
};

// Builds the region in order of need: settlements, the streets inside them, the roads that take
// those town layouts, and only then the model and its features. Each part has its own random
// stream, so an extra draw in one does not shift the draws of another.
Result<Ok> run(const std::string& sourcesFolder, std::uint64_t seed, const std::string& outPath) {
  auto sources = loadSources(sourcesFolder);
  if (!sources) return sources.error();

  Rng settlementRng{seed, kSettlements};
  const auto settlements = chooseSettlements(sources.value(), settlementRng);
  StreetGraph graph;
  std::vector<TownLayout> towns;
  for (std::size_t i = 0; i < settlements.size(); ++i) {
    Rng townRng{seed, kTowns + i};
    // The layout of settlements[i] lands at towns[i]; the later calls receive both lists together.
    towns.push_back(layOutTown(settlements[i], graph, townRng));
  }
  Rng ruralRng{seed, kRural}, trackRng{seed, kTracks};
  layOutRuralRoads(settlements, towns, kExits, graph, ruralRng);
  layOutFieldTracks(settlements, towns, graph, trackRng);
  // Comes after the layout calls, so that their one-ways are covered, and before exportTo, which
  // writes the oneway tags.
  const int turnedBack = graph.repairOneWays();
  // The repair only opens existing segments, so a settlement that no road reached is still cut off
  // and ends the run here.
  if (!graph.isStronglyConnected()) return Error{"the synthetic road network is not connected"};

  OsmModel model;
  graph.exportTo(model);
  addPlaceNodes(sources.value(), model);
  addGovernorateBoundary(sources.value(), model);
  Rng landRng{seed, kLand}, waterRng{seed, kWater}, buildingRng{seed, kBuildings},
      poiRng{seed, kPois};
  addLandUse(settlements, towns, graph, model, landRng);
  addWater(settlements, model, waterRng);
  addBuildings(settlements, towns, graph, model, buildingRng);
  addPointsOfInterest(settlements, towns, graph, model, poiRng);

  if (auto written = writeOsmPbf(model, kBounds, outPath); !written) return written.error();
  std::printf(
      "synth: %zu settlements, %zu street vertices (%d one-way segments made two-way); "
      "%zu nodes, %zu ways, %zu relations\n",
      settlements.size(), graph.vertexCount(), turnedBack, model.nodes.size(), model.ways.size(),
      model.relations.size());
  return Ok{};
}

}  // namespace
}  // namespace zelvora::mapdata::synth

int main(int argc, char** argv) {
  std::uint64_t seed = 0;
  // argv[2] is read only once argc is known to be 4.
  const std::string seedText = argc == 4 ? argv[2] : "";
  const auto [end, ec] = std::from_chars(seedText.data(), seedText.data() + seedText.size(), seed);
  // Parsing "12x" yields 12 but stops at the x, so the comparison with end refuses it. A minus
  // sign or a number too large for 64 bits is refused through ec.
  if (argc != 4 || ec != std::errc{} || end != seedText.data() + seedText.size()) {
    std::fprintf(stderr, "usage: zelvora-mapdata-synth <sources-folder> <seed> <out.osm.pbf>\n");
    // Exit code 2 means a wrong command line, 1 a run that failed.
    return 2;
  }
  const auto result = zelvora::mapdata::synth::run(argv[1], seed, argv[3]);
  if (result) return 0;
  std::fprintf(stderr, "zelvora-mapdata-synth: %s\n", result.error().message.c_str());
  return 1;
}
