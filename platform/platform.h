#pragma once

// The desktop operations the host needs from the operating system. Windows implements
// them in platform/windows/; platform/other/ is the stand-in for every other system
// (no mutex, no tray, no owned browser window). Every operation reports failure as
// "none", false or empty and never stops the host.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/result.h"

namespace zelvora::platform {

// Full path of the running executable; empty when it cannot be resolved.
std::string ExecutablePath();

// Standard output passes its bytes as written: the ready line ends in "\n" on every system,
// where Windows would otherwise write "\r\n".
void UseUntranslatedStandardOutput();

// A top-level window; 0 means none.
using WindowHandle = std::uintptr_t;

// A started browser process that the caller may wait on until it ends.
class ChildProcess {
 public:
  virtual ~ChildProcess() = default;
  virtual void Wait() = 0;
};

struct LaunchResult {
  std::unique_ptr<ChildProcess> process;  // null when no owned process was started
  std::uint32_t pid = 0;
};

// Starts the browser's application window for the URL, or falls back to the default
// browser (then both results are empty).
LaunchResult LaunchDesktopWindow(const std::string& url);

WindowHandle FindExistingAppWindow();
bool BringWindowToFront(WindowHandle window);
bool HasOwnedProcesses();
void UnregisterOwnedPID(std::uint32_t pid);
void CloseOwnedAppWindows(std::chrono::milliseconds grace);
void CloseAppJob();

struct SingleInstance {
  std::function<void()> release;  // empty when nothing was acquired
  bool alreadyRunning = false;
};

// Takes the named mutex of the logon session.
Result<SingleInstance> AcquireSingleInstance();
void AllowForegroundActivation();
// Asks the running copy to bring its window forward; true when the request was posted.
bool SignalExistingInstance();

// Modal boxes with right-to-left reading; return when the user dismisses them.
void ShowErrorMessageBox(const std::string& title, const std::string& text);
void ShowInfoMessageBox(const std::string& title, const std::string& text);

// The notification-area icon and its thread.
class TrayHandle {
 public:
  virtual ~TrayHandle() = default;
  // Removes the icon and ends the tray's thread, waiting at most 3 s; idempotent.
  virtual void Close() = 0;
};

// Returns once the tray window exists and its icon was added, or creating it failed.
std::unique_ptr<TrayHandle> StartTray(const std::string& tip, std::function<void()> openAction,
                                      std::function<void()> quitAction);

}  // namespace zelvora::platform
