#include <windows.h>

#include <string>

#include "platform/platform.h"
#include "platform/windows/win_text.h"

namespace zelvora::platform {

std::string ExecutablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return "";
    // A full buffer means the path was cut; try again with more room.
    if (length < buffer.size()) {
      buffer.resize(length);
      return narrow(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace zelvora::platform
