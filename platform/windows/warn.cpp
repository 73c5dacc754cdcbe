/*
 * Formats a warning as one line stamped with the local clock, then flushes it so that it does not
 * sit in a buffer.
 */
#include "platform/windows/warn.h"

#include <windows.h>

#include <cstdio>

namespace zelvora::platform {

void warn(const std::string& text) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  std::fprintf(stderr, "%04u/%02u/%02u %02u:%02u:%02u [platform] %s\n", now.wYear, now.wMonth,
               now.wDay, now.wHour, now.wMinute, now.wSecond, text.c_str());
  std::fflush(stderr);
}

}  // namespace zelvora::platform
