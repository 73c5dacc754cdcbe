/*
 * Checks the admin table parser on small inline tables, good and broken, and then on the region's
 * own CSV file under the ZV_MAPDATA_SOURCES folder.
 */
#include "mapdata/places/admin_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "mapdata/io/files.h"

namespace zelvora::mapdata {
namespace {

// The columns are shuffled, one is unknown to the parser, and the lines end in CRLF. The comma in
// the second row's quoted name would add a field if quoting failed, and the row would be refused
// for its field count.
TEST(AdminTable, ReadsTheNamedColumnsInAnyOrder) {
  auto rows = parseAdminTable(
      "lat,name_ar,extra,district_en,district_ar,lon\r\n"
      "32.67818,مركز السويداء,x,As-Suwayda,السويداء,36.56861\r\n"
      "32.86708,\"مركز, شهبا\",\"say \"\"hi\"\"\",Shahba,شهبا,36.63472\r\n");
  ASSERT_TRUE(rows.ok()) << rows.error().message;
  ASSERT_EQ(rows.value().size(), 2u);
  EXPECT_EQ(rows.value()[0].nameAr, "مركز السويداء");
  EXPECT_EQ(rows.value()[0].districtAr, "السويداء");
  EXPECT_EQ(rows.value()[0].districtEn, "As-Suwayda");
  EXPECT_DOUBLE_EQ(rows.value()[0].lat, 32.67818);
  EXPECT_DOUBLE_EQ(rows.value()[0].lon, 36.56861);
  EXPECT_EQ(rows.value()[1].nameAr, "مركز, شهبا");
}

TEST(AdminTable, RejectsBrokenTables) {
  const char* cases[] = {
      "",
      "name_ar,district_ar,district_en,lat\nا,ب,c,1\n",             // no lon column
      "name_ar,district_ar,district_en,lat,lon\nا,ب,c,1\n",         // short row
      "name_ar,district_ar,district_en,lat,lon\nا,ب,c,north,36\n",  // not a number
      "name_ar,district_ar,district_en,lat,lon\n,ب,c,32,36\n",      // no name
      "name_ar,district_ar,district_en,lat,lon\n\"ا,ب,c,32,36\n",   // open quote
      "name_ar,district_ar,district_en,lat,lon\n",                  // no rows
  };
  // The empty text fails for want of a header; the other cases have one. The CSV is printed on
  // failure to show which case passed by mistake.
  for (const char* csv : cases) EXPECT_FALSE(parseAdminTable(csv).ok()) << csv;
}

TEST(AdminTable, TheRegionTableHoldsTwelveSubdistrictsOfThreeDistricts) {
  auto csv = readFile(std::string(ZV_MAPDATA_SOURCES) + "/admin/as-suwayda_subdistricts.csv");
  ASSERT_TRUE(csv.ok()) << csv.error().message;
  auto rows = parseAdminTable(csv.value());
  ASSERT_TRUE(rows.ok()) << rows.error().message;
  EXPECT_EQ(rows.value().size(), 12u);
  // The set folds repeats, so the twelve rows must use exactly these three spellings between them.
  std::set<std::string> districts;
  for (const auto& r : rows.value()) districts.insert(r.districtAr);
  EXPECT_EQ(districts, (std::set<std::string>{"السويداء", "شهبا", "صلخد"}));
}

}  // namespace
}  // namespace zelvora::mapdata
