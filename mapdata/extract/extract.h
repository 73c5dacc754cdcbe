#pragma once

// What the producer takes from an OpenStreetMap extract: the roads and the named places,
// with the node positions already resolved. Positions stay in OSM's own fixed-point
// units (degrees × 10^7) so that no conversion happens before a writer decides its rounding.

#include <cstdint>
#include <string>
#include <vector>

namespace zelvora::mapdata {

struct WayNode {
  std::int64_t ref = 0;
  std::int32_t latE7 = 0;
  std::int32_t lonE7 = 0;
};

struct RoadWay {
  std::int64_t id = 0;
  std::string highway;
  std::string oneway;
  std::string junction;
  std::string maxspeed;
  std::string access;
  std::string area;
  std::vector<WayNode> nodes;
};

struct PlaceNode {
  std::int64_t id = 0;
  std::string place;
  std::string name;
  std::string nameAr;
  std::string nameEn;
  std::string district;  // the addr:district tag, when the extract carries it
  std::int32_t latE7 = 0;
  std::int32_t lonE7 = 0;
};

struct Extract {
  std::vector<RoadWay> roads;
  std::vector<PlaceNode> places;
};

}  // namespace zelvora::mapdata
