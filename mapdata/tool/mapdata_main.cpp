// zelvora-mapdata: makes the client's map files from an OpenStreetMap extract.
//
//   zelvora-mapdata roads  <extract.osm.pbf> <out.rgf>
//   zelvora-mapdata places <extract.osm.pbf> <subdistricts.csv> <out.json>
//   zelvora-mapdata tiles  <tilemaker-folder> <archive-settings.json> <out.pmtiles>

#include <cstdio>
#include <string>
#include <vector>

#include "mapdata/extract/extract_reader.h"
#include "mapdata/io/files.h"
#include "mapdata/io/gzip.h"
#include "mapdata/places/admin_table.h"
#include "mapdata/places/gazetteer.h"
#include "mapdata/roads/rgf_encoder.h"
#include "mapdata/roads/road_graph.h"
#include "mapdata/tiles/archive_metadata.h"
#include "mapdata/tiles/pmtiles_writer.h"
#include "mapdata/tiles/tile_tree.h"

namespace zelvora::mapdata {
namespace {

// Each step returns its error at once, and the file is written only after encoding and compression
// have succeeded, so a failure before that leaves outPath untouched.
Result<Ok> makeRoads(const std::string& extractPath, const std::string& outPath) {
  auto extract = readExtract(extractPath);
  if (!extract) return extract.error();
  const RoadGraph graph = buildRoadGraph(extract.value().roads);
  auto rgf = encodeRgf(graph);
  if (!rgf) return rgf.error();
  auto gz = gzipCompress(rgf.value());
  if (!gz) return gz.error();
  if (auto written = writeFile(outPath, gz.value()); !written) return written.error();
  std::size_t shapePoints = 0;
  for (const auto& poly : graph.polys) shapePoints += poly.size();
  // The sum takes a two-way poly to have two edges and a one-way poly to have one: 10 polys with
  // 17 edges make 20 - 17 = 3 one-way.
  const std::size_t oneWay = 2 * graph.polys.size() - graph.edges.size();
  std::printf(
      "roads: %zu nodes, %zu polys (%zu one-way), %zu edges, %zu shape points; %zu bytes "
      "(%zu uncompressed)\n",
      graph.nodes.size(), graph.polys.size(), oneWay, graph.edges.size(), shapePoints,
      gz.value().size(), rgf.value().size());
  return Ok{};
}

// Brings together the places of the extract and the subdistrict table. Both inputs must be read
// and parsed before the gazetteer is built, and nothing is written if either fails.
Result<Ok> makePlaces(const std::string& extractPath, const std::string& tablePath,
                      const std::string& outPath) {
  auto extract = readExtract(extractPath);
  if (!extract) return extract.error();
  auto csv = readFile(tablePath);
  if (!csv) return csv.error();
  auto table = parseAdminTable(csv.value());
  if (!table) return table.error();
  auto places = buildGazetteer(extract.value().places, table.value());
  if (!places) return places.error();
  if (auto written = writeFile(outPath, gazetteerJson(places.value())); !written) {
    return written.error();
  }
  // Printed only after the file is written, so this line on standard output means that the command
  // succeeded.
  std::printf("places: %zu\n", places.value().size());
  return Ok{};
}

// The small JSON files are read and checked first, so wrong settings end the command before the
// whole tile tree is loaded into memory.
Result<Ok> makeTiles(const std::string& treePath, const std::string& settingsPath,
                     const std::string& outPath) {
  auto settings = readFile(settingsPath);
  if (!settings) return settings.error();
  // This file lies in the same folder that readTileTree walks below, which passes over it because
  // its name is not a number.
  auto produced = readFile(treePath + "/metadata.json");
  if (!produced) return produced.error();
  auto description = describeArchive(settings.value(), produced.value());
  if (!description) return description.error();
  auto tiles = readTileTree(treePath);
  if (!tiles) return tiles.error();
  // Counts the files read, including empty ones that writePmtiles leaves out, so it can be higher
  // than the number of tiles in the archive.
  const std::size_t count = tiles.value().size();
  auto archive =
      writePmtiles(tiles.value(), description.value().header, description.value().metadataJson);
  if (!archive) return archive.error();
  if (auto written = writeFile(outPath, archive.value()); !written) return written.error();
  std::printf("tiles: %zu tile files read, %zu bytes\n", count, archive.value().size());
  return Ok{};
}

// The sizes include the command itself, so roads with its two paths needs 3 arguments. A missing
// or unknown command, or a wrong number of paths, falls through to the usage text with code 2.
Result<Ok> run(const std::vector<std::string>& args) {
  const std::string command = args.empty() ? std::string() : args[0];
  if (command == "roads" && args.size() == 3) return makeRoads(args[1], args[2]);
  if (command == "places" && args.size() == 4) return makePlaces(args[1], args[2], args[3]);
  if (command == "tiles" && args.size() == 4) return makeTiles(args[1], args[2], args[3]);
  return Error{
      "usage: zelvora-mapdata roads <extract> <out.rgf>\n"
      "       zelvora-mapdata places <extract> <subdistricts.csv> <out.json>\n"
      "       zelvora-mapdata tiles <tilemaker-folder> <settings.json> <out.pmtiles>",
      2};
}

}  // namespace
}  // namespace zelvora::mapdata

int main(int argc, char** argv) {
  // Leaves out the program name, so that run finds the command at index 0.
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto result = zelvora::mapdata::run(args);
  if (result) return 0;
  std::fprintf(stderr, "zelvora-mapdata: %s\n", result.error().message.c_str());
  // Only the usage error's code 2 is passed on; other errors exit with 1, so a script can tell a
  // wrong call from a failed run.
  return result.error().code == 2 ? 2 : 1;
}
