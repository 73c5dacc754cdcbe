#pragma once

// Text at the edge of the Win32 API: UTF-8 inside the host, UTF-16 towards the system.

#include <windows.h>

#include <string>
#include <string_view>

namespace zelvora::platform {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);

// The system's message for an error code, without the trailing line break.
std::string systemErrorText(DWORD code);

}  // namespace zelvora::platform
