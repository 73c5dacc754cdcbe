/*
 * Checks trimming, quoting and both UTF conversions, including malformed input.
 */
#include "platform/rules/text.h"

#include <gtest/gtest.h>

namespace zelvora::platform {
namespace {

TEST(TrimSpace, RemovesAsciiWhiteSpaceAtBothEnds) {
  EXPECT_EQ(trimSpace(" \t Chrome\r\n"), "Chrome");
  EXPECT_EQ(trimSpace("a b"), "a b");
  EXPECT_EQ(trimSpace(" \n "), "");
}

TEST(QuoteText, EscapesLikeALogLineQuotesAPath) {
  EXPECT_EQ(quoteText("C:\\Users\\A"), "\"C:\\\\Users\\\\A\"");
  EXPECT_EQ(quoteText("say \"hi\"\n"), "\"say \\\"hi\\\"\\n\"");
  EXPECT_EQ(quoteText(std::string("\x01\x7f", 2)), "\"\\x01\\x7f\"");
  EXPECT_EQ(quoteText("مرحبا"), "\"مرحبا\"");
  EXPECT_EQ(quoteText("\xff"), "\"\\xff\"");
}

TEST(Utf16, RoundTripsAndReplacesMalformedInput) {
  // Mixes characters of one to four UTF-8 bytes; the emoji also needs a surrogate pair.
  const std::string text = "Zelvora — الإصدار 1.0 😀";
  const auto wide = utf8ToUtf16(text);
  EXPECT_EQ(wide, u"Zelvora — الإصدار 1.0 😀");
  EXPECT_EQ(utf16ToUtf8(wide), text);
  EXPECT_EQ(utf8ToUtf16("a\xC3"), u"a\uFFFD");
  // Two replacements, because each malformed byte is consumed separately.
  EXPECT_EQ(utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");  // over-long form
  // A high surrogate with nothing after it becomes U+FFFD, whose UTF-8 form is EF BF BD.
  EXPECT_EQ(utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace zelvora::platform
