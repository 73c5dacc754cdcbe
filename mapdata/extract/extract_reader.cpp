/*
 * Reads an OSM file in one pass and collects the nodes tagged `place` and the ways tagged
 * `highway`. For each object the location handler runs first: it records node positions in the
 * index and fills them into the ways that follow. ExtractHandler then copies what it needs into
 * the Extract, so nodes must precede ways in the input. Standard exceptions thrown on the way
 * become an Error.
 */
#include "mapdata/extract/extract_reader.h"

#include <exception>
#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/index/map/flex_mem.hpp>
#include <osmium/io/pbf_input.hpp>
#include <osmium/io/reader.hpp>
#include <osmium/io/xml_input.hpp>
#include <osmium/osm/node.hpp>
#include <osmium/osm/way.hpp>
#include <osmium/visitor.hpp>
#include <string>
#include <utility>

namespace zelvora::mapdata {
namespace {

using LocationIndex =
    osmium::index::map::FlexMem<osmium::unsigned_object_id_type, osmium::Location>;

std::string tagOf(const osmium::TagList& tags, const char* key) {
  const char* value = tags.get_value_by_key(key);
  return value ? std::string(value) : std::string();
}

class ExtractHandler : public osmium::handler::Handler {
 public:
  explicit ExtractHandler(Extract& out) : out_(out) {}

  void node(const osmium::Node& node) {
    const auto& tags = node.tags();
    const char* place = tags.get_value_by_key("place");
    if (!place || !node.location().valid()) return;
    PlaceNode p;
    p.id = node.id();
    p.place = place;
    p.name = tagOf(tags, "name");
    p.nameAr = tagOf(tags, "name:ar");
    p.nameEn = tagOf(tags, "name:en");
    p.district = tagOf(tags, "addr:district");
    // In osmium y is the latitude and x the longitude, both already in units of 10^-7 degrees.
    p.latE7 = node.location().y();
    p.lonE7 = node.location().x();
    out_.places.push_back(std::move(p));
  }

  void way(const osmium::Way& way) {
    const auto& tags = way.tags();
    const char* highway = tags.get_value_by_key("highway");
    if (!highway) return;
    RoadWay road;
    road.id = way.id();
    road.highway = highway;
    road.oneway = tagOf(tags, "oneway");
    road.junction = tagOf(tags, "junction");
    road.maxspeed = tagOf(tags, "maxspeed");
    road.access = tagOf(tags, "access");
    road.area = tagOf(tags, "area");
    // An extract cut at its border leaves ways with nodes it does not hold: keep each run of
    // resolved nodes as a way of its own rather than joining the gap with a straight line.
    for (const auto& ref : way.nodes()) {
      if (!ref.location().valid()) {
        // For nodes A B ? C D E this gives two roads, A-B and C-D-E, with the same id and tags;
        // ids in `roads` are thus not unique.
        keepRun(road);
        continue;
      }
      road.nodes.push_back({ref.ref(), ref.location().y(), ref.location().x()});
    }
    keepRun(road);
  }

 private:
  // Copies the road instead of moving it, because the next run reuses its tags. A run of fewer
  // than two nodes has no segment and is dropped.
  void keepRun(RoadWay& road) {
    if (road.nodes.size() >= 2) out_.roads.push_back(road);
    road.nodes.clear();
  }

  Extract& out_;
};

}  // namespace

Result<Extract> readExtract(const std::filesystem::path& path) {
  try {
    osmium::io::Reader reader{path.string(),
                              osmium::osm_entity_bits::node | osmium::osm_entity_bits::way};
    LocationIndex index;
    osmium::handler::NodeLocationsForWays<LocationIndex> locations{index};
    // Without this a way with a missing node would throw; with it the node keeps an invalid
    // location, which way() tests for.
    locations.ignore_errors();
    Extract extract;
    ExtractHandler handler{extract};
    osmium::apply(reader, locations, handler);
    // Closed explicitly so that a late read error is thrown here and not lost in the destructor.
    reader.close();
    return extract;
  } catch (const std::exception& e) {
    return Error{"cannot read extract " + path.string() + ": " + e.what()};
  }
}

}  // namespace zelvora::mapdata
