#include "mapdata/places/gazetteer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace zelvora::mapdata {
namespace {

// Two districts; district A has two subdistricts, B one, whose centre lies closest to the
// village "ج" of district A (the district decides first, then the nearest centre in it).
//
//   A-north (32.90, 36.50)            B-centre (32.80, 36.61)
//                      ج (32.80, 36.60) tagged district A
//   A-south (32.60, 36.50)
std::vector<Subdistrict> table() {
  return {{"شمال أ", "أ", "Alif", 32.90, 36.50},
          {"جنوب أ", "أ", "Alif", 32.60, 36.50},
          {"مركز ب", "ب", "Ba", 32.80, 36.61}};
}

PlaceNode place(std::int64_t id, std::string kind, std::string nameAr, double lat, double lon,
                std::string district = "") {
  PlaceNode p;
  p.id = id;
  p.place = std::move(kind);
  p.nameAr = std::move(nameAr);
  p.nameEn = "en" + std::to_string(id);
  p.latE7 = static_cast<std::int32_t>(std::llround(lat * 1e7));
  p.lonE7 = static_cast<std::int32_t>(std::llround(lon * 1e7));
  p.district = std::move(district);
  return p;
}

std::vector<GazetteerPlace> build(const std::vector<PlaceNode>& places) {
  auto g = buildGazetteer(places, table());
  EXPECT_TRUE(g.ok());
  return g.ok() ? g.value() : std::vector<GazetteerPlace>{};
}

TEST(Gazetteer, KeepsCitiesTownsAndVillagesWithAnArabicName) {
  PlaceNode byName = place(5, "village", "", 32.85, 36.5);
  byName.name = "بالاسم";
  const auto g =
      build({place(1, "hamlet", "مزرعة", 32.85, 36.5), place(2, "neighbourhood", "حي", 32.85, 36.5),
             place(3, "village", "", 32.85, 36.5), byName, place(6, "village", "صفر", 0, 0),
             place(7, "town", "بلدة", 32.85, 36.5)});
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].nameAr, "بلدة");
  EXPECT_EQ(g[1].nameAr, "بالاسم");  // name:ar missing: the name stands in
}

TEST(Gazetteer, TakesTheDistrictFromTheTagThenTheNearestCentreOfThatDistrict) {
  struct Case {
    const char* tag;
    const char* district;
    const char* subdistrict;
  };
  const Case cases[] = {
      {"أ", "منطقة أ", "شمال أ"},          // tagged A: B's centre is nearer but not in A
      {"Alif", "منطقة أ", "شمال أ"},       // the English district name
      {"منطقة أ", "منطقة أ", "شمال أ"},    // the written form
      {"", "منطقة ب", "مركز ب"},           // untagged: the district of the nearest centre
      {"غير معروف", "منطقة ب", "مركز ب"},  // unknown district: as untagged
  };
  for (const auto& c : cases) {
    const auto g = build({place(1, "village", "ج", 32.80, 36.60, c.tag)});
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].district, c.district) << c.tag;
    EXPECT_EQ(g[0].subdistrict, c.subdistrict) << c.tag;
  }
}

TEST(Gazetteer, ListsTheCityFirstThenTownsThenVillagesEachByName) {
  const auto g = build({place(1, "village", "ب", 32.7, 36.5), place(2, "town", "ي", 32.7, 36.5),
                        place(3, "village", "ا", 32.7, 36.5), place(4, "city", "س", 32.7, 36.5),
                        place(5, "town", "ت", 32.7, 36.5)});
  std::vector<std::string> names;
  names.reserve(g.size());
  for (const auto& p : g) names.push_back(p.nameAr + ":" + p.type);
  EXPECT_EQ(names,
            (std::vector<std::string>{"س:city", "ت:town", "ي:town", "ا:village", "ب:village"}));
}

TEST(Gazetteer, TruncatesPositionsToFourDecimals) {
  const auto g = build({place(1, "city", "السويداء", 32.70896, 36.56951)});
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].latE4, 327089);
  EXPECT_EQ(g[0].lonE4, 365695);
}

TEST(Gazetteer, WritesOneObjectPerLineWithTheClientKeys) {
  const auto g = build({place(1, "city", "السويداء", 32.70896, 36.56951, "أ")});
  const std::string json = gazetteerJson(g);
  EXPECT_EQ(json,
            "[\n{\"nameAr\":\"السويداء\",\"nameEn\":\"en1\",\"lat\":32.7089,\"lon\":36.5695,"
            "\"district\":\"منطقة أ\",\"subdistrict\":\"جنوب أ\",\"type\":\"city\"}\n]\n");
  const auto parsed = nlohmann::json::parse(json);
  EXPECT_DOUBLE_EQ(parsed[0]["lat"].get<double>(), 32.7089);
}

TEST(Gazetteer, NeedsSubdistrictsToAssignPlacesTo) {
  EXPECT_FALSE(buildGazetteer({place(1, "city", "س", 32.7, 36.5)}, {}).ok());
}

}  // namespace
}  // namespace zelvora::mapdata
