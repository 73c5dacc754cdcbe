/*
 * Converts between calendar dates and day counts in both directions and answers leap years and
 * month lengths. Both conversions count years from March, which puts the leap day at the end, and
 * work in 400-year eras of 146097 days.
 */
#pragma once

// Proleptic Gregorian calendar arithmetic on whole days since 1970-01-01 (Howard
// Hinnant's algorithms), shared by every module that reads or writes dates.

#include <array>
#include <cstdint>

namespace zelvora {

struct CivilDate {
  std::int64_t year;
  unsigned month;  // 1..12
  unsigned day;    // 1..31
};

constexpr std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  // January and February belong to the previous March-based year.
  year -= month <= 2 ? 1 : 0;
  // Division truncates toward zero, so negative years are shifted first: year -1 gives era -1,
  // leaving yearOfEra at 399 rather than negative.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  // March is month 0, and (153 * m + 2) / 5 gives the days before month m: 31 for April, 61 for
  // May.
  const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

constexpr CivilDate civilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned mp = (5 * dayOfYear + 2) / 153;
  const unsigned day = dayOfYear - (153 * mp + 2) / 5 + 1;
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

constexpr bool isLeapYear(std::int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

constexpr unsigned daysInMonth(std::int64_t year, unsigned month) {
  constexpr std::array<unsigned, 12> kLengths = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be 1 to 12, since it indexes the table unchecked.
  return month == 2 && isLeapYear(year) ? 29 : kLengths[month - 1];
}

static_assert(daysFromCivil(1970, 1, 1) == 0);
// Day 11016 is 29 February 2000, the last day of its era, where dayOfEra reaches 146096.
static_assert(civilFromDays(11016).year == 2000 && civilFromDays(11016).month == 2);

}  // namespace zelvora
