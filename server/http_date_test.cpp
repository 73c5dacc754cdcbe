/*
 * Checks date formatting, parsing and the two chained together. The same instant, 784111777, is
 * written in all three layouts, so the parsers must agree with each other as well as with the
 * formatter.
 */
#include "server/http_date.h"

#include <gtest/gtest.h>

namespace zelvora::server {
namespace {

TEST(HttpDate, FormatsImfFixdate) {
  EXPECT_EQ(formatHttpDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
  EXPECT_EQ(formatHttpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
  // 2000 is a leap year because 400 divides it; the parse table has 1900 as the opposite case.
  EXPECT_EQ(formatHttpDate(951782400), "Tue, 29 Feb 2000 00:00:00 GMT");
  EXPECT_EQ(formatHttpDate(1797597296), "Fri, 18 Dec 2026 12:34:56 GMT");
  // A negative time must fall in the previous day rather than give a negative clock.
  EXPECT_EQ(formatHttpDate(-1), "Wed, 31 Dec 1969 23:59:59 GMT");
}

TEST(HttpDate, ParsesAllThreeForms) {
  // The two-digit years 70 and 29 sit on either side of the century split: 1970 and 2029.
  const std::pair<const char*, std::optional<UnixSeconds>> cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
      {"Sunday, 06-Nov-94 08:49:37 GMT", 784111777},
      {"Sun Nov  6 08:49:37 1994", 784111777},
      {"Tue, 29 Feb 2000 00:00:00 GMT", 951782400},
      {"Thursday, 01-Jan-70 00:00:00 GMT", 0},
      {"Monday, 01-Jan-29 00:00:00 GMT", 1861920000},
      // Malformed dates are not dates.
      {"", std::nullopt},
      {"Sun, 06 Nov 1994 08:49:37 UTC", std::nullopt},
      {"Sun, 6 Nov 1994 08:49:37 GMT", std::nullopt},
      {"Sun, 06 Nov 1994 08:49:37 GMT ", std::nullopt},
      {"Sun, 31 Feb 1994 08:49:37 GMT", std::nullopt},
      {"Mon, 29 Feb 1900 00:00:00 GMT", std::nullopt},
      {"Sun, 06 Nov 1994 24:00:00 GMT", std::nullopt},
      {"Sun, 06 Foo 1994 08:49:37 GMT", std::nullopt},
      {"1994-11-06T08:49:37Z", std::nullopt},
  };
  for (const auto& [text, seconds] : cases) EXPECT_EQ(parseHttpDate(text), seconds) << text;
}

TEST(HttpDate, RoundTrips) {
  // Includes 29 Feb 1972 and the last second of 2099.
  for (UnixSeconds t :
       {UnixSeconds{0}, UnixSeconds{68169600}, UnixSeconds{1797597296}, UnixSeconds{4102444799}}) {
    EXPECT_EQ(parseHttpDate(formatHttpDate(t)), t);
  }
}

}  // namespace
}  // namespace zelvora::server
