// The stand-in for systems other than Windows: no mutex, no tray, no owned browser
// window. A launch hands the URL to the desktop's default browser, like the fallback of
// the Windows build, so the host stays until a signal ends it.

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <iostream>
#include <thread>

#include "platform/platform.h"

namespace zelvora::platform {

namespace {

class NoTray final : public TrayHandle {
 public:
  void Close() override {}
};

}  // namespace

std::string ExecutablePath() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

void UseUntranslatedStandardOutput() {}

LaunchResult LaunchDesktopWindow(const std::string& url) {
  std::cerr << "Zelvora: open " << url << " in your browser\n";
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  pid_t pid = 0;
  // No shell is involved, so the URL cannot change what runs.
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char**>(argv), environ) == 0) {
    // Reap the opener in the background; it is not an owned browser process.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  }
  return {};
}

WindowHandle FindExistingAppWindow() { return 0; }
bool BringWindowToFront(WindowHandle) { return false; }
bool HasOwnedProcesses() { return false; }
void UnregisterOwnedPID(std::uint32_t) {}
void CloseOwnedAppWindows(std::chrono::milliseconds) {}
void CloseAppJob() {}

Result<SingleInstance> AcquireSingleInstance() { return SingleInstance{}; }
void AllowForegroundActivation() {}
bool SignalExistingInstance() { return false; }

void ShowErrorMessageBox(const std::string& title, const std::string& text) {
  std::cerr << title << ": " << text << "\n";
}

void ShowInfoMessageBox(const std::string& title, const std::string& text) {
  std::cerr << title << ": " << text << "\n";
}

// The actions are taken by value because the Windows tray keeps them.
std::unique_ptr<TrayHandle> StartTray(
    const std::string&,
    std::function<void()>,    // NOLINT(performance-unnecessary-value-param)
    std::function<void()>) {  // NOLINT(performance-unnecessary-value-param)
  return std::make_unique<NoTray>();
}

}  // namespace zelvora::platform
