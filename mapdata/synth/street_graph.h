#pragma once

// The synthetic road network before it becomes OSM ways: vertices (junctions and ends),
// segments between them with their shape and tags, and streets, the ordered runs of
// segments that are drawn as one way where their tags agree.

#include <cstdint>
#include <string>
#include <vector>

#include "mapdata/synth/geometry.h"
#include "mapdata/synth/osm_model.h"

namespace zelvora::mapdata::synth {

inline constexpr int kMaxDegree = 6;

struct RoadTags {
  std::string highway;
  std::string nameAr;
  std::string nameEn;
  std::string maxspeed;
  bool operator==(const RoadTags&) const = default;
};

struct Segment {
  int a = 0;
  int b = 0;
  std::vector<LatLon> shape;  // points between a and b, in the direction a → b
  RoadTags tags;
  int oneway = 0;  // 0 both ways, +1 only a → b, -1 only b → a
};

class StreetGraph {
 public:
  int addVertex(LatLon pos);
  int addSegment(Segment segment);
  // A street is drawn through its segments in order; each must start where the last ended.
  void addStreet(std::vector<int> segments);

  LatLon position(int vertex) const { return vertices_[static_cast<std::size_t>(vertex)].pos; }
  int degree(int vertex) const { return vertices_[static_cast<std::size_t>(vertex)].degree; }
  std::size_t vertexCount() const { return vertices_.size(); }
  const Segment& segment(int id) const { return segments_[static_cast<std::size_t>(id)]; }
  void retag(int id, RoadTags tags) {
    segments_[static_cast<std::size_t>(id)].tags = std::move(tags);
  }

  // Turns one-way segments back into two-way ones until one-way streets no longer cut any
  // vertex off from the others. Returns how many were turned back.
  int repairOneWays();
  // Whether every vertex can be reached from every other.
  bool isStronglyConnected() const;

  // Adds the network's nodes and ways to the model.
  void exportTo(OsmModel& model) const;

 private:
  std::vector<int> componentOfVertex() const;

  struct Vertex {
    LatLon pos;
    int degree = 0;
  };
  std::vector<Vertex> vertices_;
  std::vector<Segment> segments_;
  std::vector<std::vector<int>> streets_;
};

}  // namespace zelvora::mapdata::synth
