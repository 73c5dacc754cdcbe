/*
 * Turns percent-escapes back into bytes in a single left-to-right pass and gives up at the first
 * malformed escape or refused NUL.
 */
#include "common/http/percent_decoding.h"

namespace zelvora::http {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> percentDecode(std::string_view text, PercentDecoding how) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // Both digits must lie inside the text: "%4" gives 0 + 2 >= 2 and is refused, "%41" passes.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = hexValue(text[i + 1]);
      const int low = hexValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      // "%2F" gives 2 * 16 + 15 = 47, the slash.
      c = static_cast<char>(high * 16 + low);
      i += 2;
    } else if (c == '+' && how.plusIsSpace) {
      c = ' ';
    }
    if (c == '\0' && !how.keepNul) return std::nullopt;
    out.push_back(c);
  }
  return out;
}

}  // namespace zelvora::http
