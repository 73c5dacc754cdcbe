#pragma once

// The life cycle of the browser's application window in graphical mode: when to launch
// it, when to focus an existing one instead of launching a second, and when it is gone
// for good so that the host quits. Pure logic: every effect on the desktop goes through
// desktopWindowOps, and time and tasks come from a LifecycleRuntime, so tests run it on
// simulated time with fake operations.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/quit_signal.h"
#include "platform/platform.h"

namespace zelvora::host {

// The seven window operations. The first three must be set; the others may be empty and
// are then skipped.
struct desktopWindowOps {
  std::function<platform::WindowHandle()> FindExistingAppWindow{};
  std::function<bool(platform::WindowHandle)> BringWindowToFront{};
  std::function<platform::LaunchResult(const std::string& url)> LaunchDesktopWindow{};
  std::function<bool()> HasOwnedProcesses{};
  std::function<void(std::uint32_t pid)> UnregisterOwnedPID{};
  std::function<void(std::chrono::milliseconds grace)> CloseOwnedAppWindows{};
  std::function<void()> CloseAppJob{};
};

// The table filled from the operations of platform/platform.h.
desktopWindowOps platformWindowOps();

// Time and tasks of the lifecycle. Now() is monotonic.
class LifecycleRuntime {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~LifecycleRuntime() = default;
  virtual Clock::time_point Now() = 0;
  // Waits until the deadline or the quit event, whichever comes first; true on quit.
  virtual bool WaitUntil(const QuitSignal& quit, Clock::time_point deadline) = 0;
  // Runs the task on a new thread that the caller owns and joins.
  virtual std::thread StartTask(std::function<void()> task) = 0;
};

// The real clock and threads; shared by every lifecycle of the process.
LifecycleRuntime& systemRuntime();

class desktopLifecycle {
 public:
  using Clock = LifecycleRuntime::Clock;

  desktopLifecycle(std::string appURL, desktopWindowOps ops, const QuitSignal& quitCh,
                   std::function<void()> triggerQuit, LifecycleRuntime& runtime = systemRuntime());
  // Stops launching and joins the watch and the process waiters. Call BeginShutdown first:
  // a waiter returns only when its browser process has ended.
  ~desktopLifecycle();

  desktopLifecycle(const desktopLifecycle&) = delete;
  desktopLifecycle& operator=(const desktopLifecycle&) = delete;

  // The first launch at start-up; returns once the browser was started or the fallback
  // to the default browser finished.
  void LaunchInitial();
  // Focuses the owned window, waits for a launch in flight, or launches again. Safe to
  // call from several threads at once; may wait for seconds.
  void OpenOrFocus();
  // Stops launching and focusing, asks the owned windows to close within the grace and
  // ends the owned processes.
  void BeginShutdown(std::chrono::milliseconds grace);

  // Set before the first launch; tests shorten or lengthen them.
  std::chrono::milliseconds debounceWindow{2500};
  std::chrono::milliseconds launchGrace{5000};
  std::chrono::milliseconds maxBootGrace{15000};
  std::chrono::milliseconds pollInterval{400};
  std::chrono::milliseconds closeConfirm{1200};

 private:
  void executeLaunch();
  void monitorLoop();
  void markWindowSeen();
  // Starts a task owned by this lifecycle.
  void startOwnedTask(std::function<void()> task);

  const std::string appURL;
  const desktopWindowOps ops;
  const QuitSignal& quitCh;
  const std::function<void()> triggerQuit;
  LifecycleRuntime& runtime;

  std::mutex mu;
  bool closing = false;
  bool startInProgress = false;
  std::optional<Clock::time_point> lastLaunchAt;
  bool windowSeen = false;
  std::optional<Clock::time_point> missingSince;
  bool monitorRunning = false;

  // The watch and the process waiters; joined by the destructor.
  std::mutex tasksMu;
  std::vector<std::thread> tasks;
};

// Creates the lifecycle for the URL with the system clock and the default durations.
std::unique_ptr<desktopLifecycle> newDesktopLifecycle(std::string appURL, desktopWindowOps ops,
                                                      const QuitSignal& quitCh,
                                                      std::function<void()> triggerQuit);

}  // namespace zelvora::host
