/*
 * Converts text by way of the shared UTF-8 and UTF-16 helpers and turns Win32 error codes into
 * UTF-8 messages.
 */
#include "platform/windows/win_text.h"

#include "platform/rules/text.h"

namespace zelvora::platform {

// widen and narrow copy unit by unit, which is lossless only while both types have one size.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring widen(std::string_view utf8) {
  const auto units = utf8ToUtf16(utf8);
  return {units.begin(), units.end()};
}

std::string narrow(std::wstring_view wide) {
  return utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
}

std::string systemErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the call stores a pointer in `buffer`, hence the cast; the text is copied
  // before LocalFree.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0 || buffer == nullptr) return "error " + std::to_string(code);
  std::wstring text(buffer, length);
  LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
    text.pop_back();
  }
  return narrow(text);
}

}  // namespace zelvora::platform
