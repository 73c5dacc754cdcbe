/*
 * Checks the primitives against published digests and against properties callers depend on:
 * base64url text survives a round trip and has a single spelling per value, comparison covers
 * whole strings, and identifiers made from later milliseconds sort later. The tests share no
 * state, so their order does not matter.
 */
#include "backend/core/crypto.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace zelvora::backend {
namespace {

std::string hex(const std::string& bytes) {
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  // The unsigned type keeps both halves within 0 to 15; a negative char would index outside the
  // digits.
  for (const unsigned char byte : bytes) {
    out.push_back(kDigits[byte >> 4]);
    out.push_back(kDigits[byte & 15]);
  }
  return out;
}

TEST(Crypto, MatchesPublishedDigests) {
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // RFC 4231, test case 2.
  EXPECT_EQ(hex(hmacSha256("Jefe", "what do ya want for nothing?")),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(Crypto, Base64UrlRoundTripsEveryLength) {
  std::string bytes;
  for (int length = 0; length < 40; ++length) {
    const auto text = base64UrlEncode(bytes);
    EXPECT_EQ(text.find_first_of("+/="), std::string::npos);
    EXPECT_EQ(base64UrlDecode(text), bytes) << length;
    bytes.push_back(static_cast<char>(length * 37 + 200));
  }
  // The 16 bits split into 62, 63 and a zero-padded 60, which covers both symbols that differ from
  // plain base64.
  EXPECT_EQ(base64UrlEncode("\xfb\xff"), "-_8");
}

TEST(Crypto, Base64UrlRefusesOtherSpellings) {
  // "YR" is refused because its last four bits, which belong to no byte, are 0001 instead of zero.
  for (const char* text : {"ab+c", "ab/c", "YQ==", "a", "YR", "Y@"}) {
    EXPECT_FALSE(base64UrlDecode(text).has_value()) << text;
  }
  EXPECT_EQ(base64UrlDecode("YQ"), "a");
}

TEST(Crypto, ComparesInFullOnly) {
  EXPECT_TRUE(constantTimeEquals("same", "same"));
  EXPECT_TRUE(constantTimeEquals("", ""));
  EXPECT_FALSE(constantTimeEquals("same", "sane"));
  EXPECT_FALSE(constantTimeEquals("same", "same-but-longer"));
}

TEST(Crypto, MakesVersion7UuidsThatSortByTime) {
  const std::regex layout("^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  std::set<std::string> seen;
  std::string previous;
  for (std::int64_t ms = 1'740'000'000'000; ms < 1'740'000'000'050; ++ms) {
    const auto id = newUuidV7(ms);
    EXPECT_TRUE(std::regex_match(id, layout)) << id;
    // The milliseconds lead the text, so they decide the order before the random bits do.
    EXPECT_GT(id, previous);
    previous = id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 50U);
  EXPECT_EQ(newUuidV7(0x0123456789AB).substr(0, 13), "01234567-89ab");
}

}  // namespace
}  // namespace zelvora::backend
