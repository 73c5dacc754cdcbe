/*
 * Turns the Prefer, Range and Accept headers into plain values and narrows a read query to a
 * requested range. An absent header gives the default answer. Unknown Prefer tokens and malformed
 * ranges are passed over, whereas an Accept list with nothing servable is an error. The helpers
 * work on views into the caller's header text, but no result keeps such a view.
 */
#include "backend/rest/request_options.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

#include "backend/core/fault.h"

namespace zelvora::backend::rest {

namespace {

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Empty parts are kept, so "a,,b" gives three parts and an empty text gives one empty part; an
// empty Accept header relies on this to count as acceptable.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    const auto at = text.find(separator);
    parts.push_back(trim(text.substr(0, at)));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

std::optional<std::int64_t> number(std::string_view text) {
  std::int64_t value = 0;
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first foreign character and reports overflow in ec, so "12x" fails on
  // ptr and an oversized number on ec.
  if (text.empty() || ec != std::errc() || ptr != end || value < 0) return std::nullopt;
  return value;
}

}  // namespace

Preferences parsePrefer(const std::optional<std::string>& header) {
  Preferences preferences;
  if (!header) return preferences;
  for (const auto token : split(*header, ',')) {
    // Tokens are applied in turn, so the last return preference wins.
    if (token == "return=representation") preferences.returnRepresentation = true;
    if (token == "return=minimal" || token == "return=headers-only") {
      preferences.returnRepresentation = false;
    }
    if (token == "count=exact" || token == "count=planned" || token == "count=estimated") {
      preferences.countExact = true;
    }
    if (token == "resolution=merge-duplicates" || token == "resolution=ignore-duplicates") {
      preferences.upsert = true;
    }
  }
  return preferences;
}

std::optional<RowRange> parseRange(const std::optional<std::string>& header) {
  if (!header) return std::nullopt;
  std::string_view text = trim(*header);
  if (text.starts_with("items=")) text.remove_prefix(6);
  // The first dash divides the text: "-5" has an empty start and "1-2-3" leaves "2-3" as its end,
  // and number refuses both.
  const auto dash = text.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto from = number(text.substr(0, dash));
  if (!from) return std::nullopt;
  const auto toText = text.substr(dash + 1);
  if (toText.empty()) return RowRange{*from, std::nullopt};
  const auto to = number(toText);
  if (!to) return std::nullopt;
  return RowRange{*from, *to};
}

Result<Ok> applyRange(store::ReadQuery& query, const RowRange& range) {
  if (range.to && *range.to < range.from) {
    return fault(Fault::RangeNotSatisfiable, "Requested range not satisfiable");
  }
  const std::int64_t start = std::max(query.offset, range.from);
  std::optional<std::int64_t> end;  // exclusive
  // This needs the original offset, so it must come before the offset is overwritten below.
  if (query.limit) end = query.offset + *query.limit;
  if (range.to) end = end ? std::min(*end, *range.to + 1) : *range.to + 1;
  query.offset = start;
  // With offset 200, limit 400 and range 0-299, start is 200, end is min(600, 300) and the limit
  // becomes 100. Limit 10 with range 50-60 would give -40, which is raised to 0.
  if (end) query.limit = std::max<std::int64_t>(0, *end - start);
  return Ok{};
}

Result<bool> wantsSingleObject(const std::optional<std::string>& accept) {
  if (!accept) return false;
  bool anyAcceptable = false;
  for (const auto entry : split(*accept, ',')) {
    const auto type = trim(entry.substr(0, entry.find(';')));
    if (type == "application/vnd.pgrst.object+json" || type == "application/vnd.pgrst.object") {
      // The object type wins wherever it stands in the list; the array is settled on only after
      // all entries are read.
      return true;
    }
    if (type == "application/json" || type == "*/*" || type == "application/*" ||
        type == "application/vnd.pgrst.array+json" || type.empty()) {
      anyAcceptable = true;
    }
  }
  if (anyAcceptable) return false;
  return fault(Fault::NotAcceptable, "None of these media types are available: " + *accept);
}

}  // namespace zelvora::backend::rest
