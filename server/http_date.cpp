/*
 * Converts between HTTP date text and seconds since the epoch. Reading tries three layouts in
 * turn; each parser walks the text with its own Cursor, collects Fields and hands them to
 * toSeconds, which rejects impossible dates before doing arithmetic. Writing goes the other way,
 * splitting the seconds into a day number and a time of day, and produces just the first layout.
 */
#include "server/http_date.h"

#include <array>
#include <cstdio>

#include "common/civil_date.h"

namespace zelvora::server {

namespace {

// Position is the month number minus one, which both the parsers and the formatter count on.
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Sunday has to stay first: the weekday arithmetic in formatHttpDate yields 0 for it.
constexpr std::array<std::string_view, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 7> kLongDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};

constexpr std::int64_t kSecondsPerDay = 86400;

// A small cursor over the text; every reader fails without moving on a mismatch.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  bool literal(std::string_view expected) {
    // substr shortens the count near the end of the text, so a text that is too short simply
    // compares unequal.
    if (text_.substr(0, expected.size()) != expected) return false;
    text_.remove_prefix(expected.size());
    return true;
  }

  template <std::size_t N>
  std::optional<unsigned> name(const std::array<std::string_view, N>& names) {
    // Gives the index of the first name that matches and consumes it; a failed literal leaves the
    // cursor in place for the next try.
    for (std::size_t i = 0; i < N; ++i) {
      if (literal(names[i])) return static_cast<unsigned>(i);
    }
    return std::nullopt;
  }

  // Exactly `width` digits; a leading space stands for a zero when `spacePadded`.
  std::optional<unsigned> number(std::size_t width, bool spacePadded = false) {
    if (text_.size() < width) return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = 0; i < width; ++i) {
      const char c = text_[i];
      // The skipped space leaves value at 0, so " 6" reads as 6. Two spaces still fail, since only
      // the first place may be blank.
      if (c == ' ' && spacePadded && i == 0) continue;
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    // Moves on only after all the digits have passed, so a failed read consumes nothing.
    text_.remove_prefix(width);
    return value;
  }

  bool done() const { return text_.empty(); }

 private:
  std::string_view text_;
};

struct Fields {
  std::int64_t year = 0;
  unsigned month = 0;  // 1..12
  unsigned day = 0;
  unsigned hour = 0;
  unsigned minute = 0;
  unsigned second = 0;
};

std::optional<UnixSeconds> toSeconds(const Fields& f) {
  // The month is checked before daysInMonth is asked about it. A leap second, written as 60, is
  // refused.
  if (f.month < 1 || f.month > 12 || f.day < 1 || f.day > daysInMonth(f.year, f.month) ||
      f.hour > 23 || f.minute > 59 || f.second > 59) {
    return std::nullopt;
  }
  // The 64-bit operands keep the products from overflowing. For 6 Nov 1994 08:49:37 this is day
  // 9075: 784080000 + 28800 + 2940 + 37 = 784111777.
  return daysFromCivil(f.year, f.month, f.day) * kSecondsPerDay + std::int64_t{f.hour} * 3600 +
         std::int64_t{f.minute} * 60 + f.second;
}

// Fills the three fields only once the whole clock has been read; range checks are left to
// toSeconds.
bool readClock(Cursor& in, Fields& f) {
  const auto hour = in.number(2);
  if (!hour || !in.literal(":")) return false;
  const auto minute = in.number(2);
  if (!minute || !in.literal(":")) return false;
  const auto second = in.number(2);
  if (!second) return false;
  f.hour = *hour;
  f.minute = *minute;
  f.second = *second;
  return true;
}

// "Sun, 06 Nov 1994 08:49:37 GMT"
std::optional<UnixSeconds> parseImfFixdate(std::string_view text) {
  Cursor in(text);
  Fields f;
  // The weekday must be a known name but is not compared with the date.
  if (!in.name(kDays) || !in.literal(", ")) return std::nullopt;
  const auto day = in.number(2);
  if (!day || !in.literal(" ")) return std::nullopt;
  const auto month = in.name(kMonths);
  if (!month || !in.literal(" ")) return std::nullopt;
  const auto year = in.number(4);
  // done() refuses trailing text, even a single space after GMT.
  if (!year || !in.literal(" ") || !readClock(in, f) || !in.literal(" GMT") || !in.done()) {
    return std::nullopt;
  }
  f.year = *year;
  f.month = *month + 1;
  f.day = *day;
  return toSeconds(f);
}

// "Sunday, 06-Nov-94 08:49:37 GMT"; two-digit years below 70 are read as 20xx.
std::optional<UnixSeconds> parseRfc850(std::string_view text) {
  Cursor in(text);
  Fields f;
  if (!in.name(kLongDays) || !in.literal(", ")) return std::nullopt;
  const auto day = in.number(2);
  if (!day || !in.literal("-")) return std::nullopt;
  const auto month = in.name(kMonths);
  if (!month || !in.literal("-")) return std::nullopt;
  const auto year = in.number(2);
  if (!year || !in.literal(" ") || !readClock(in, f) || !in.literal(" GMT") || !in.done()) {
    return std::nullopt;
  }
  f.year = *year < 70 ? 2000 + *year : 1900 + *year;
  f.month = *month + 1;
  f.day = *day;
  return toSeconds(f);
}

// "Sun Nov  6 08:49:37 1994"
std::optional<UnixSeconds> parseAsctime(std::string_view text) {
  Cursor in(text);
  Fields f;
  if (!in.name(kDays) || !in.literal(" ")) return std::nullopt;
  const auto month = in.name(kMonths);
  if (!month || !in.literal(" ")) return std::nullopt;
  // This layout pads the day with a space instead of a zero.
  const auto day = in.number(2, true);
  if (!day || !in.literal(" ") || !readClock(in, f) || !in.literal(" ")) return std::nullopt;
  const auto year = in.number(4);
  if (!year || !in.done()) return std::nullopt;
  f.year = *year;
  f.month = *month + 1;
  f.day = *day;
  return toSeconds(f);
}

}  // namespace

std::string formatHttpDate(UnixSeconds seconds) {
  std::int64_t days = seconds / kSecondsPerDay;
  std::int64_t rest = seconds % kSecondsPerDay;
  // Division truncates toward zero, so times before 1970 need a step down: -1 gives day 0 and rest
  // -1, corrected to day -1 and rest 86399, or 23:59:59.
  if (rest < 0) {
    rest += kSecondsPerDay;
    --days;
  }
  const CivilDate date = civilFromDays(days);
  // days % 7 lies in -6..6, and adding 11 keeps the sum positive before the second remainder. Day
  // 0 gives 11 % 7 = 4, Thursday; day -1 gives 10 % 7 = 3, Wednesday.
  const auto weekday = static_cast<std::size_t>(((days % 7) + 11) % 7);  // 1970-01-01 was Thursday
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02u %s %04lld %02d:%02d:%02d GMT",
                std::string(kDays[weekday]).c_str(), date.day,
                std::string(kMonths[date.month - 1]).c_str(), static_cast<long long>(date.year),
                static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                static_cast<int>(rest % 60));
  return text;
}

std::optional<UnixSeconds> parseHttpDate(std::string_view text) {
  // The order does not change the result: "Sunday, ..." matches "Sun" here but then fails on the
  // missing comma, so the next parser starts afresh from the full text.
  if (auto seconds = parseImfFixdate(text)) return seconds;
  if (auto seconds = parseRfc850(text)) return seconds;
  return parseAsctime(text);
}

}  // namespace zelvora::server
