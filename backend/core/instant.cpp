/*
 * Converts between milliseconds since 1970 and ISO 8601 text, and derives the business date of an
 * instant. Parsing moves one position through the text, with small readers that each consume a
 * piece or refuse, and succeeds only if nothing is left over. Formatting splits the number into
 * whole days and the time within the day, and the business date reuses it on a shifted instant.
 */
#include "backend/core/instant.h"

#include <array>
#include <chrono>
#include <cstdio>

#include "common/civil_date.h"

namespace zelvora::backend {

namespace {

constexpr UnixMillis kMillisPerDay = 86'400'000;
constexpr UnixMillis kBusinessZoneOffset = 10'800'000;  // UTC+3

// Reads exactly `width` digits at `pos`.
bool readDigits(std::string_view text, std::size_t& pos, std::size_t width, unsigned& out) {
  // On refusal neither the position nor the result changes, since both are written only after all
  // digits have passed.
  if (pos + width > text.size()) return false;
  unsigned value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    const char c = text[pos + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  pos += width;
  out = value;
  return true;
}

bool expect(std::string_view text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

// Zone suffix in minutes east of UTC.
std::optional<int> readZone(std::string_view text, std::size_t& pos) {
  // Text that ends before any zone counts as UTC, which is also how a time without a suffix gets
  // through.
  if (pos == text.size()) return 0;
  if (text[pos] == 'Z' || text[pos] == 'z') {
    ++pos;
    return 0;
  }
  if (text[pos] != '+' && text[pos] != '-') return std::nullopt;
  const int sign = text[pos] == '-' ? -1 : 1;
  ++pos;
  unsigned hours = 0;
  unsigned minutes = 0;
  if (!readDigits(text, pos, 2, hours)) return std::nullopt;
  // Whatever follows the hours must be minutes: "+03" ends here, "+0300" and "+03:00" read two
  // more digits, and "+03:" is refused.
  if (pos < text.size()) {
    if (text[pos] == ':') ++pos;
    if (!readDigits(text, pos, 2, minutes)) return std::nullopt;
  }
  if (hours > 23 || minutes > 59) return std::nullopt;
  return sign * static_cast<int>(hours * 60 + minutes);
}

}  // namespace

std::string formatInstant(UnixMillis ms) {
  // Division in C++ rounds towards zero, so negative instants are shifted first to round down. For
  // -1 this gives day -1 and 86,399,999 ms within it, hence 1969-12-31T23:59:59.999Z; plain
  // division would give day 0 and a negative time.
  const std::int64_t days = ms >= 0 ? ms / kMillisPerDay : (ms - kMillisPerDay + 1) / kMillisPerDay;
  const UnixMillis inDay = ms - days * kMillisPerDay;
  const auto date = civilFromDays(days);
  std::array<char, 64> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "%04lld-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ",
                static_cast<long long>(date.year), date.month, date.day,
                static_cast<long long>(inDay / 3'600'000),
                static_cast<long long>(inDay / 60'000 % 60),
                static_cast<long long>(inDay / 1000 % 60), static_cast<long long>(inDay % 1000));
  return buffer.data();
}

std::optional<UnixMillis> parseInstant(std::string_view text) {
  std::size_t pos = 0;
  unsigned year = 0;
  unsigned month = 0;
  unsigned day = 0;
  if (!readDigits(text, pos, 4, year) || !expect(text, pos, '-') ||
      !readDigits(text, pos, 2, month) || !expect(text, pos, '-') ||
      !readDigits(text, pos, 2, day)) {
    return std::nullopt;
  }
  // The month is tested before daysInMonth is called, so that function sees only 1 to 12.
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return std::nullopt;
  UnixMillis inDay = 0;
  int zoneMinutes = 0;
  if (pos < text.size()) {
    if (text[pos] != 'T' && text[pos] != 't' && text[pos] != ' ') return std::nullopt;
    ++pos;
    unsigned hour = 0;
    unsigned minute = 0;
    unsigned second = 0;
    if (!readDigits(text, pos, 2, hour) || !expect(text, pos, ':') ||
        !readDigits(text, pos, 2, minute)) {
      return std::nullopt;
    }
    unsigned millis = 0;
    if (pos < text.size() && text[pos] == ':') {
      ++pos;
      if (!readDigits(text, pos, 2, second)) return std::nullopt;
      if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
        ++pos;
        std::size_t digits = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
          // Digits past the third are consumed but dropped, so .123456 becomes 123 without
          // rounding, and a long fraction cannot overflow.
          if (digits < 3) millis = millis * 10 + static_cast<unsigned>(text[pos] - '0');
          ++digits;
          ++pos;
        }
        if (digits == 0) return std::nullopt;
        // Short fractions are scaled up to milliseconds: .5 is read as 5 and becomes 500.
        for (std::size_t i = digits; i < 3; ++i) millis *= 10;
      }
    }
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    inDay = ((hour * 60 + minute) * 60 + second) * 1000LL + millis;
    const auto zone = readZone(text, pos);
    if (!zone) return std::nullopt;
    zoneMinutes = *zone;
  }
  if (pos != text.size()) return std::nullopt;
  // The zone is subtracted because local time runs ahead of UTC in the east: 12:15 at +03 is 180
  // minutes ahead, hence 09:15 UTC.
  return daysFromCivil(year, month, day) * kMillisPerDay + inDay - zoneMinutes * 60'000LL;
}

std::string businessDateOf(UnixMillis ms) {
  // Shifting the instant and then formatting it as UTC yields the local calendar date: 21:00Z
  // becomes 00:00 of the next day. The first ten characters are the date as long as the year has
  // four digits.
  return formatInstant(ms + kBusinessZoneOffset).substr(0, 10);
}

UnixMillis systemNowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace zelvora::backend
