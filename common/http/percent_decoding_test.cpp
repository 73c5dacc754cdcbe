/*
 * Runs a table of inputs through percentDecode and compares each with the expected text or
 * refusal; a failing row prints its text and both options.
 */
#include "common/http/percent_decoding.h"

#include <gtest/gtest.h>

namespace zelvora::http {
namespace {

using namespace std::string_literals;

TEST(PercentDecoding, DecodesPathsAndQueryStringsAndRefusesWhatDoesNotDecode) {
  constexpr PercentDecoding kPath{};
  constexpr PercentDecoding kForm{.plusIsSpace = true};
  constexpr PercentDecoding kKeepNul{.keepNul = true};
  struct Case {
    std::string text;
    PercentDecoding how;
    std::optional<std::string> decoded;
  };
  // Literals with an embedded NUL need the s suffix, since a std::string built from a plain "a\0b"
  // would stop at "a". "%4g" is refused under kKeepNul as well, because that option lifts just the
  // NUL check.
  const Case cases[] = {
      {"", kPath, ""},
      {"/rest/v1/a+b%2Fc", kPath, "/rest/v1/a+b/c"},
      {"1+2", kForm, "1 2"},
      {"%2B+", kForm, "+ "},  // an escaped plus stays a plus
      {"%2e%2E", kPath, ".."},
      {"%D8%B3%D9%88", kPath, "\xD8\xB3\xD9\x88"},
      {"%", kPath, std::nullopt},
      {"a%4", kForm, std::nullopt},
      {"%zz", kPath, std::nullopt},
      {"%4g", kKeepNul, std::nullopt},
      {"a%00b", kPath, std::nullopt},
      {"a%00b", kForm, std::nullopt},
      {"a\0b"s, kPath, std::nullopt},
      {"a%00b", kKeepNul, "a\0b"s},
      {"a\0b"s, kKeepNul, "a\0b"s},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(percentDecode(c.text, c.how), c.decoded)
        << "\"" << c.text << "\" plusIsSpace=" << c.how.plusIsSpace << " keepNul=" << c.how.keepNul;
  }
}

}  // namespace
}  // namespace zelvora::http
