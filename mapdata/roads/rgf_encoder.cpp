/*
 * Checks a road graph and then writes it as RGF1 bytes. The checks all come before the first byte,
 * so a caller gets a complete file or an error. A reader finds each section only through the
 * counts that precede it, so the order and width of the fields must match on both sides.
 */
#include "mapdata/roads/rgf_encoder.h"

#include <cstdint>

namespace zelvora::mapdata {
namespace {

constexpr std::size_t kMaxNodes = 2'000'000;
constexpr std::size_t kMaxPolys = 2'000'000;
constexpr std::size_t kMaxEdges = 5'000'000;
constexpr std::size_t kMaxShapePoints = 20'000'000;

// Shifting from the top byte down gives big-endian order on any host: 300 becomes 00 00 01 2C.
void putU32(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v >> 24));
  out.push_back(static_cast<char>(v >> 16));
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v));
}

void putI32(std::string& out, std::int32_t v) { putU32(out, static_cast<std::uint32_t>(v)); }

void putPoint(std::string& out, const PointE6& p) {
  putI32(out, p.lat);
  putI32(out, p.lon);
}

}  // namespace

Result<std::string> encodeRgf(const RoadGraph& graph) {
  std::size_t shapePoints = 0;
  for (const auto& poly : graph.polys) {
    // Each poly's count is written in two bytes, so a larger one would lose its high bits.
    if (poly.size() > kMaxPolyPoints) return Error{"a poly holds more than 65535 points"};
    shapePoints += poly.size();
  }
  if (graph.nodes.size() > kMaxNodes || graph.polys.size() > kMaxPolys ||
      graph.edges.size() > kMaxEdges || shapePoints > kMaxShapePoints) {
    return Error{"road graph too large for the client's reader"};
  }
  const auto nodeCount = static_cast<std::int64_t>(graph.nodes.size());
  const auto polyCount = static_cast<std::int64_t>(graph.polys.size());
  std::int32_t previousFrom = 0;
  for (const auto& e : graph.edges) {
    if (e.from < 0 || e.from >= nodeCount || e.to < 0 || e.to >= nodeCount) {
      return Error{"edge node index out of range"};
    }
    // Undoes the backward form -p-1: -1 gives poly 0, -3 gives poly 2. Widening first keeps the
    // negation from overflowing at the smallest 32-bit value.
    const std::int64_t poly =
        e.polyRef >= 0 ? e.polyRef : -static_cast<std::int64_t>(e.polyRef) - 1;
    if (poly >= polyCount) return Error{"edge poly reference out of range"};
    // Equal start nodes are fine, since a junction can have several outgoing edges.
    if (e.from < previousFrom) return Error{"edges not sorted by start node"};
    if (e.distM < 0 || e.costDs < 0) return Error{"negative edge weight"};
    previousFrom = e.from;
  }
  std::string out = "RGF1";
  // 24 is the 4-byte magic plus five 4-byte integers; an edge takes five integers and one class
  // byte, 21 in all.
  out.reserve(24 + 8 * graph.nodes.size() + 2 * graph.polys.size() + 8 * shapePoints +
              21 * graph.edges.size());
  putI32(out, 1);
  putI32(out, static_cast<std::int32_t>(graph.nodes.size()));
  putI32(out, static_cast<std::int32_t>(graph.polys.size()));
  putI32(out, static_cast<std::int32_t>(graph.edges.size()));
  putI32(out, static_cast<std::int32_t>(shapePoints));
  for (const auto& node : graph.nodes) putPoint(out, node);
  for (const auto& poly : graph.polys) {
    out.push_back(static_cast<char>(poly.size() >> 8));
    out.push_back(static_cast<char>(poly.size()));
    for (const auto& p : poly) putPoint(out, p);
  }
  for (const auto& e : graph.edges) {
    putI32(out, e.from);
    putI32(out, e.to);
    putI32(out, e.distM);
    putI32(out, e.costDs);
    putI32(out, e.polyRef);
    out.push_back(static_cast<char>(e.roadClass));
  }
  return out;
}

}  // namespace zelvora::mapdata
