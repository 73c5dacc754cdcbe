/*
 * Adds the named places and the governorate outline to the model. Places become tagged nodes; the
 * outline becomes untagged nodes, one closed way through them and a relation that carries the
 * boundary's tags.
 */
#include <string_view>

#include "mapdata/synth/region_features.h"

namespace zelvora::mapdata::synth {
namespace {

// Ranks 6 and beyond are city quarters ("حي …", plots "مقاسم …", the old village "قرية …")
// or named fields and plots.
std::string placeKind(const NamedPlace& p) {
  if (p.rank == 1) return "city";
  if (p.rank <= 4) return "town";
  if (p.rank == 5) return "village";
  const std::string_view name = p.nameAr;
  // The trailing space makes each prefix match a whole first word. A rank 6 place starting with
  // "حي " becomes a neighbourhood; one without such a prefix becomes a locality.
  for (const std::string_view quarter : {"حي ", "مقاسم ", "قرية "}) {
    if (name.starts_with(quarter)) return "neighbourhood";
  }
  return "locality";
}

}  // namespace

void addPlaceNodes(const Sources& sources, OsmModel& model) {
  for (const auto& p : sources.places) {
    const std::string nameAr = publishedNameAr(p);
    model.addNode(p.pos, {{"place", placeKind(p)},
                          {"name", nameAr},
                          {"name:ar", nameAr},
                          {"name:en", p.nameEn},
                          {"addr:district", p.districtAr}});
  }
}

void addGovernorateBoundary(const Sources& sources, OsmModel& model) {
  std::vector<std::int64_t> refs;
  for (const auto& p : sources.governorateRing) refs.push_back(model.addNode(p));
  // Repeating the first node id closes the way, so the ring must hold at least one point.
  refs.push_back(refs.front());
  const std::int64_t way = model.addWay(std::move(refs), {});
  // The member refers to the id addWay returned, so the way must be added first.
  model.relations.push_back({{{way, "outer"}},
                             {{"type", "boundary"},
                              {"boundary", "administrative"},
                              {"admin_level", "4"},
                              {"name", sources.governorateNameAr},
                              {"name:ar", sources.governorateNameAr},
                              {"name:en", sources.governorateNameEn}}});
}

}  // namespace zelvora::mapdata::synth
