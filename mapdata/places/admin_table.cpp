/*
 * Turns CSV text into subdistrict rows in two passes: the first splits the text into records, the
 * second finds the columns by header name and converts each row. The first bad record or row ends
 * the parse with an error, so a caller gets the full table or none of it.
 */
#include "mapdata/places/admin_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace zelvora::mapdata {
namespace {

// One CSV record: fields split at commas, double-quoted fields may hold commas and "".
std::optional<std::vector<std::string>> splitRecord(std::string_view line) {
  // One empty field from the start keeps fields.back() valid and gives a line without commas one
  // field.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"' && fields.back().empty()) {
      // A quote opens a quoted field only while the field is still empty; later, as in ab"c, it is
      // kept as text.
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  if (quoted) return std::nullopt;
  return fields;
}

std::optional<double> parseNumber(const std::string& text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that does not fit, so 36x would pass as 36 without the
  // check of end. It also accepts inf and nan, which isfinite refuses.
  if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

Result<std::vector<Subdistrict>> parseAdminTable(std::string_view csv) {
  std::vector<std::vector<std::string>> records;
  while (!csv.empty()) {
    // Without a final newline find returns npos, which min turns into the length of the rest.
    const std::size_t end = std::min(csv.find('\n'), csv.size());
    std::string_view line = csv.substr(0, end);
    csv.remove_prefix(std::min(end + 1, csv.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    auto fields = splitRecord(line);
    if (!fields) return Error{"unterminated quote in admin table"};
    records.push_back(std::move(*fields));
  }
  if (records.empty()) return Error{"admin table is empty"};

  const auto& header = records.front();
  auto column = [&](std::string_view name) -> std::optional<std::size_t> {
    const auto it = std::find(header.begin(), header.end(), name);
    if (it == header.end()) return std::nullopt;
    return static_cast<std::size_t>(it - header.begin());
  };
  const auto nameAr = column("name_ar"), districtAr = column("district_ar"),
             districtEn = column("district_en"), lat = column("lat"), lon = column("lon");
  if (!nameAr || !districtAr || !districtEn || !lat || !lon) {
    return Error{"admin table lacks one of name_ar, district_ar, district_en, lat, lon"};
  }

  std::vector<Subdistrict> rows;
  for (std::size_t r = 1; r < records.size(); ++r) {
    const auto& f = records[r];
    if (f.size() != header.size()) {
      // The number counts the header as row 1 and leaves out blank lines.
      return Error{"admin table row " + std::to_string(r + 1) + " has the wrong field count"};
    }
    const auto latValue = parseNumber(f[*lat]);
    const auto lonValue = parseNumber(f[*lon]);
    // district_en may be empty; the two Arabic names may not.
    if (!latValue || !lonValue || f[*nameAr].empty() || f[*districtAr].empty()) {
      return Error{"admin table row " + std::to_string(r + 1) + " is incomplete"};
    }
    rows.push_back({f[*nameAr], f[*districtAr], f[*districtEn], *latValue, *lonValue});
  }
  if (rows.empty()) return Error{"admin table has no subdistricts"};
  return rows;
}

}  // namespace zelvora::mapdata
