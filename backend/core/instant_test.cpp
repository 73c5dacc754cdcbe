/*
 * Exercises parsing, formatting and business dates through their texts. Accepted inputs are parsed
 * and formatted back, so each is compared in its normal form, while refused inputs must give no
 * value. The remaining tests look at the points where a second or a business day turns over.
 */
#include "backend/core/instant.h"

#include <gtest/gtest.h>

namespace zelvora::backend {
namespace {

struct ParseCase {
  const char* text;
  const char* expected;  // formatted back, or nullptr when refused
};

// The table mixes zones that all name 09:15:02 UTC, fractions of one, three and six digits, a leap
// day, an instant before 1970, and near misses such as a trailing space or a dot with no digits
// after it.
TEST(Instants, ParseTheFormsClientsSend) {
  const ParseCase cases[] = {
      {"2025-01-31T09:15:02.123Z", "2025-01-31T09:15:02.123Z"},
      {"2025-01-31T09:15:02Z", "2025-01-31T09:15:02.000Z"},
      {"2025-01-31T09:15Z", "2025-01-31T09:15:00.000Z"},
      {"2025-01-31T09:15:02.123456+00:00", "2025-01-31T09:15:02.123Z"},
      {"2025-01-31 12:15:02+03", "2025-01-31T09:15:02.000Z"},
      {"2025-01-31T12:15:02+0300", "2025-01-31T09:15:02.000Z"},
      {"2025-01-31T05:15:02-04:00", "2025-01-31T09:15:02.000Z"},
      {"2025-01-31T09:15:02.5", "2025-01-31T09:15:02.500Z"},
      {"2025-01-31", "2025-01-31T00:00:00.000Z"},
      {"2024-02-29T23:59:59.999Z", "2024-02-29T23:59:59.999Z"},
      {"1969-12-31T23:59:59.999Z", "1969-12-31T23:59:59.999Z"},
      {"2025-02-29", nullptr},
      {"2025-13-01", nullptr},
      {"2025-01-31T24:00:00Z", nullptr},
      {"2025-01-31T09:60Z", nullptr},
      {"2025-01-31T09:15:02.Z", nullptr},
      {"2025-01-31T09:15:02+25:00", nullptr},
      {"2025-01-31T09:15:02Z ", nullptr},
      {"25-01-31", nullptr},
      {"yesterday", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const auto parsed = parseInstant(c.text);
    if (c.expected == nullptr) {
      EXPECT_FALSE(parsed.has_value()) << c.text;
    } else {
      // An assertion that ends the test is needed here, because the next line dereferences the
      // value.
      ASSERT_TRUE(parsed.has_value()) << c.text;
      EXPECT_EQ(formatInstant(*parsed), c.expected) << c.text;
    }
  }
}

TEST(Instants, FormattedTextsSortInTimeOrder) {
  const auto early = *parseInstant("2025-01-31T09:15:02.123Z");
  EXPECT_LT(formatInstant(early), formatInstant(early + 1));
  // Adding 999 gives 03.122 and adding 1000 gives 03.123, so this pair lies beyond the turn of the
  // second.
  EXPECT_LT(formatInstant(early + 999), formatInstant(early + 1000));
}

TEST(Instants, BusinessDatesAreInUtcPlusThree) {
  EXPECT_EQ(businessDateOf(*parseInstant("2025-03-01T22:30:00Z")), "2025-03-02");
  // One millisecond before 21:00 UTC is still 23:59:59.999 at UTC+3, and the next case is midnight
  // of the following day.
  EXPECT_EQ(businessDateOf(*parseInstant("2025-03-01T20:59:59.999Z")), "2025-03-01");
  EXPECT_EQ(businessDateOf(*parseInstant("2025-03-01T21:00:00Z")), "2025-03-02");
  EXPECT_EQ(businessDateOf(*parseInstant("2024-12-31T21:00:00Z")), "2025-01-01");
}

}  // namespace
}  // namespace zelvora::backend
