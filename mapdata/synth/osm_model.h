#pragma once

// The synthetic extract as plain OSM objects before it is written: nodes, ways and
// relations numbered from 1 in the order they are added.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "mapdata/synth/geometry.h"

namespace zelvora::mapdata::synth {

using Tags = std::vector<std::pair<std::string, std::string>>;

struct OsmNode {
  LatLon pos;
  Tags tags;
};

struct OsmWay {
  std::vector<std::int64_t> nodes;
  Tags tags;
};

struct OsmMember {
  std::int64_t wayId = 0;
  std::string role;
};

struct OsmRelation {
  std::vector<OsmMember> members;  // ways only: the extract's relations are boundaries
  Tags tags;
};

struct OsmModel {
  std::vector<OsmNode> nodes;
  std::vector<OsmWay> ways;
  std::vector<OsmRelation> relations;

  std::int64_t addNode(LatLon pos, Tags tags = {}) {
    nodes.push_back({pos, std::move(tags)});
    return static_cast<std::int64_t>(nodes.size());
  }
  std::int64_t addWay(std::vector<std::int64_t> refs, Tags tags) {
    ways.push_back({std::move(refs), std::move(tags)});
    return static_cast<std::int64_t>(ways.size());
  }
  // A closed way through the given corner positions.
  std::int64_t addArea(const std::vector<LatLon>& ring, Tags tags) {
    std::vector<std::int64_t> refs;
    refs.reserve(ring.size() + 1);
    for (const auto& p : ring) refs.push_back(addNode(p));
    refs.push_back(refs.front());
    return addWay(std::move(refs), std::move(tags));
  }
};

}  // namespace zelvora::mapdata::synth
