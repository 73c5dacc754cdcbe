#pragma once

// How the tags of a road decide its place in the routing graph: its class (1 fastest to 8
// slowest), the speed its travel time is computed with, and the directions it may be driven.

#include <cstdint>
#include <optional>
#include <string_view>

#include "mapdata/extract/extract.h"

namespace zelvora::mapdata {

enum class Travel { kBoth, kForward, kBackward };

// The class of a highway value, or none for ways that are not driven on (paths, steps,
// roads under construction).
std::optional<std::int8_t> roadClassOf(std::string_view highway);

// km/h at which edges of a class are costed when the road carries no usable maxspeed.
double classSpeedKmh(std::int8_t roadClass);

// A maxspeed value in km/h ("50", "80 km/h", "30 mph"); none for anything else ("signals",
// "none", "SY:urban").
std::optional<double> parseMaxspeedKmh(std::string_view value);

// Whether the road belongs in the graph at all (a drivable class, not closed to traffic,
// not a pedestrian area).
bool isRoutable(const RoadWay& road);

Travel travelOf(const RoadWay& road);

}  // namespace zelvora::mapdata
