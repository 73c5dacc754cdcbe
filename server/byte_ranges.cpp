/*
 * Turns a Range header into start and length pairs clipped to the content size. The text after the
 * equals sign is cut at commas, and each piece is read as a suffix, an open range or a closed
 * range. One malformed piece discards the whole header, while a piece that merely misses the
 * content is left out.
 */
#include "server/byte_ranges.h"

#include <charconv>
#include <optional>

#include "server/http_types.h"

namespace zelvora::server {

namespace {

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::optional<std::uint64_t> parseDigits(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A plus sign, trailing text or a number above 64 bits fails here, so "+1" and "5x" are both
  // refused.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

RangeRequest parseRangeHeader(std::string_view header, std::uint64_t size) {
  const auto equals = header.find('=');
  if (equals == std::string_view::npos ||
      !equalsIgnoreCase(trim(header.substr(0, equals)), "bytes")) {
    return {};
  }
  std::vector<ByteRange> ranges;
  bool sawRange = false;
  std::string_view rest = header.substr(equals + 1);
  while (true) {
    const auto comma = rest.find(',');
    const std::string_view spec = trim(rest.substr(0, comma));
    if (!spec.empty()) {
      sawRange = true;
      const auto dash = spec.find('-');
      if (dash == std::string_view::npos) return {};
      const std::string_view first = trim(spec.substr(0, dash));
      const std::string_view last = trim(spec.substr(dash + 1));
      if (first.empty()) {
        // A suffix: the last N bytes.
        const auto suffix = parseDigits(last);
        if (!suffix) return {};
        if (*suffix > 0 && size > 0) {
          // With size 100, "-10" gives start 90 and length 10; "-500" is cut to the whole 100.
          const std::uint64_t length = *suffix < size ? *suffix : size;
          ranges.push_back({size - length, length});
        }
      } else {
        const auto start = parseDigits(first);
        if (!start) return {};
        std::optional<std::uint64_t> end;
        if (!last.empty()) {
          end = parseDigits(last);
          if (!end || *end < *start) return {};
        }
        if (*start < size) {
          // Last positions are inclusive: with size 100, "90-500" stops at 99, so the length is 99
          // - 90 + 1 = 10. The enclosing test rules out size 0, where size - 1 would wrap.
          const std::uint64_t stop = (!end || *end >= size) ? size - 1 : *end;
          ranges.push_back({*start, stop - *start + 1});
        }
      }
    }
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (!sawRange) return {};
  if (ranges.empty()) {
    return size == 0 ? RangeRequest{} : RangeRequest{RangeRequest::Kind::kUnsatisfiable, {}};
  }
  std::uint64_t total = 0;
  for (const auto& range : ranges) {
    total += range.length;
    if (total > size) return {};
  }
  return {RangeRequest::Kind::kRanges, std::move(ranges)};
}

}  // namespace zelvora::server
