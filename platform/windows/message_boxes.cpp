// The two message boxes: right-aligned, right-to-left, brought to the foreground.

#include <windows.h>

#include "platform/platform.h"
#include "platform/windows/win_text.h"

namespace zelvora::platform {

namespace {

constexpr UINT kErrorBox = MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_RIGHT | MB_RTLREADING;
constexpr UINT kInfoBox = MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND | MB_RIGHT | MB_RTLREADING;
// The icon gives 0x10 or 0x40; foreground 0x10000, right alignment 0x80000 and right-to-left
// reading 0x100000 add up to 0x190000, and MB_OK is 0.
static_assert(kErrorBox == 0x190010);
static_assert(kInfoBox == 0x190040);

}  // namespace

// Blocks the calling thread until the user closes the box, which has no owner window.
void ShowErrorMessageBox(const std::string& title, const std::string& text) {
  MessageBoxW(nullptr, widen(text).c_str(), widen(title).c_str(), kErrorBox);
}

void ShowInfoMessageBox(const std::string& title, const std::string& text) {
  MessageBoxW(nullptr, widen(text).c_str(), widen(title).c_str(), kInfoBox);
}

}  // namespace zelvora::platform
