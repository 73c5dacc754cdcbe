#pragma once

// Small text helpers of the desktop integration layer, free of any system header.

#include <string>
#include <string_view>

namespace zelvora::platform {

// Removes leading and trailing ASCII white space.
std::string_view trimSpace(std::string_view text);

std::string toLowerAscii(std::string_view text);

// The text in double quotes with quotes, backslashes and control characters escaped, as
// log lines show paths and names.
std::string quoteText(std::string_view text);

// UTF-8 to UTF-16 and back; malformed input becomes U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

}  // namespace zelvora::platform
