#include "host/build_time.h"

#include <chrono>
#include <filesystem>

namespace zelvora::host {

server::UnixSeconds buildTime(const std::string& executablePath) {
  using std::chrono::seconds;
  if (!executablePath.empty()) {
    std::error_code error;
    // The path is UTF-8; a plain string would be read in the ANSI code page on Windows.
    const std::filesystem::path path(std::u8string(executablePath.begin(), executablePath.end()));
    const auto modified = std::filesystem::last_write_time(path, error);
    if (!error) {
      const auto since = std::chrono::file_clock::to_sys(modified).time_since_epoch();
      const auto wholeSeconds = std::chrono::floor<seconds>(since).count();
      if (wholeSeconds > 0) return wholeSeconds;
    }
  }
  return std::chrono::floor<seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace zelvora::host
