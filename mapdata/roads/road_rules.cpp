/*
 * Turns road tags into routing decisions: a table lookup gives the class, the class gives a
 * fallback speed, and oneway, junction and highway together give the direction of travel.
 * isRoutable consults the same class table, so adding a highway value there also admits such roads
 * to the graph. Tag values are compared exactly, including case, and no state is kept between
 * calls.
 */
#include "mapdata/roads/road_rules.h"

#include <array>
#include <charconv>
#include <string>
#include <utility>

namespace zelvora::mapdata {
namespace {

constexpr std::array<std::pair<std::string_view, std::int8_t>, 16> kClasses{{
    {"motorway", 1},
    {"motorway_link", 1},
    {"trunk", 1},
    {"trunk_link", 1},
    {"primary", 2},
    {"primary_link", 2},
    {"secondary", 3},
    {"secondary_link", 3},
    {"tertiary", 4},
    {"tertiary_link", 4},
    {"unclassified", 5},
    {"road", 5},
    {"residential", 6},
    {"living_street", 6},
    {"service", 7},
    {"track", 8},
}};

// Indexed by class minus 1, so class 1 gets 85 and class 8 gets 10; the range check in
// classSpeedKmh depends on there being 8 entries.
constexpr std::array<double, 8> kClassSpeedKmh{85, 65, 55, 45, 35, 25, 16, 10};

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<std::int8_t> roadClassOf(std::string_view highway) {
  for (const auto& [name, roadClass] : kClasses) {
    if (name == highway) return roadClass;
  }
  return std::nullopt;
}

double classSpeedKmh(std::int8_t roadClass) {
  if (roadClass < 1 || roadClass > 8) return kClassSpeedKmh.back();
  return kClassSpeedKmh[static_cast<std::size_t>(roadClass - 1)];
}

std::optional<double> parseMaxspeedKmh(std::string_view value) {
  value = trim(value);
  double number = 0;
  const auto [rest, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
  // Text after the number is judged as a unit below, so "50;30" parses as 50 but is rejected for
  // its ";30".
  if (ec != std::errc{} || number <= 0) return std::nullopt;
  const std::string_view unit = trim(std::string_view(rest, value.data() + value.size() - rest));
  if (unit.empty() || unit == "km/h" || unit == "kmh" || unit == "kph") return number;
  if (unit == "mph") return number * 1.609344;
  return std::nullopt;
}

bool isRoutable(const RoadWay& road) {
  return roadClassOf(road.highway).has_value() && road.access != "no" && road.area != "yes";
}

Travel travelOf(const RoadWay& road) {
  const std::string_view oneway = road.oneway;
  // An explicit oneway outranks the defaults below, so a roundabout tagged "no" is two-way; an
  // unrecognised value falls through to them.
  if (oneway == "yes" || oneway == "true" || oneway == "1") return Travel::kForward;
  if (oneway == "-1" || oneway == "reverse") return Travel::kBackward;
  if (oneway == "no" || oneway == "false" || oneway == "0") return Travel::kBoth;
  // Roundabouts and motorways are one-way by their nature unless tagged otherwise.
  if (road.junction == "roundabout" || road.junction == "circular") return Travel::kForward;
  if (road.highway == "motorway" || road.highway == "motorway_link") return Travel::kForward;
  return Travel::kBoth;
}

}  // namespace zelvora::mapdata
