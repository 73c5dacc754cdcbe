/*
 * Decides when the application window is launched, focused or taken as gone for good.
 * LaunchInitial and OpenOrFocus mark a launch as in progress and hand over to executeLaunch, which
 * starts a thread that waits for the browser process and, unless one already runs, the watch in
 * monitorLoop. The watch searches for the window at each tick and calls triggerQuit once it has
 * been missing long enough or never came. They share the launch and window state under mu, which
 * is not held across a window operation or triggerQuit.
 */
#include "host/desktop_lifecycle.h"

#include <utility>

namespace zelvora::host {

namespace {

class SystemRuntime final : public LifecycleRuntime {
 public:
  Clock::time_point Now() override { return Clock::now(); }

  bool WaitUntil(const QuitSignal& quit, Clock::time_point deadline) override {
    const auto now = Clock::now();
    if (deadline <= now) return quit.IsSet();
    return quit.WaitFor(deadline - now);
  }

  std::thread StartTask(std::function<void()> task) override {
    return std::thread(std::move(task));
  }
};

// Runs the function when the scope ends, however it ends.
template <typename F>
class ScopeExit {
 public:
  explicit ScopeExit(F f) : f_(std::move(f)) {}
  ~ScopeExit() { f_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  F f_;
};

constexpr std::chrono::milliseconds kMinLaunchWait{200};
constexpr std::chrono::milliseconds kMaxFocusPollStep{150};

}  // namespace

desktopWindowOps platformWindowOps() {
  return {
      .FindExistingAppWindow = platform::FindExistingAppWindow,
      .BringWindowToFront = platform::BringWindowToFront,
      .LaunchDesktopWindow = platform::LaunchDesktopWindow,
      .HasOwnedProcesses = platform::HasOwnedProcesses,
      .UnregisterOwnedPID = platform::UnregisterOwnedPID,
      .CloseOwnedAppWindows = platform::CloseOwnedAppWindows,
      .CloseAppJob = platform::CloseAppJob,
  };
}

LifecycleRuntime& systemRuntime() {
  static SystemRuntime runtime;
  return runtime;
}

// quitCh and runtime are kept as references, so both must outlive the lifecycle and its threads.
desktopLifecycle::desktopLifecycle(std::string appURL, desktopWindowOps ops,
                                   const QuitSignal& quitCh, std::function<void()> triggerQuit,
                                   LifecycleRuntime& runtime)
    : appURL(std::move(appURL)),
      ops(std::move(ops)),
      quitCh(quitCh),
      triggerQuit(std::move(triggerQuit)),
      runtime(runtime) {}

desktopLifecycle::~desktopLifecycle() {
  {
    std::lock_guard lock(mu);
    closing = true;
  }
  // A launch that returns during the joins may still add its process waiter.
  for (;;) {
    std::vector<std::thread> batch;
    {
      std::lock_guard lock(tasksMu);
      if (tasks.empty()) return;
      batch.swap(tasks);
    }
    // Joined with tasksMu free: a launch that returns meanwhile needs it in startOwnedTask, and
    // the next round picks up the thread it added.
    for (auto& task : batch) task.join();
  }
}

void desktopLifecycle::LaunchInitial() {
  {
    std::lock_guard lock(mu);
    if (closing) return;
    startInProgress = true;
    lastLaunchAt = runtime.Now();
    windowSeen = false;
    missingSince.reset();
  }
  executeLaunch();
}

void desktopLifecycle::OpenOrFocus() {
  {
    std::lock_guard lock(mu);
    if (closing) return;
  }
  if (const auto window = ops.FindExistingAppWindow(); window != 0) {
    markWindowSeen();
    // A failed focus goes on as if there were no window.
    if (ops.BringWindowToFront(window)) return;
  }

  std::unique_lock lock(mu);
  if (closing) return;
  const auto t = runtime.Now();
  // With a launch at 0, an Open at 1000 ms counts as recent and waits, while one at 3010 ms
  // launches again. A window already seen that is now gone, or could not be focused, is replaced
  // without this debounce.
  const bool recentLaunch = !windowSeen && lastLaunchAt && t - *lastLaunchAt < debounceWindow;
  if (!startInProgress && !recentLaunch) {
    startInProgress = true;
    lastLaunchAt = t;
    windowSeen = false;
    missingSince.reset();
    lock.unlock();
    executeLaunch();
    return;
  }

  // A launch is in flight or its window has not shown up yet: wait for that window
  // instead of starting a second browser.
  auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(
      debounceWindow - (t - lastLaunchAt.value_or(t)));
  lock.unlock();
  // An Open 2400 ms after the launch began has only 100 ms of the 2500 ms debounce left, so its
  // wait is raised to 200 ms.
  if (remaining < kMinLaunchWait) remaining = kMinLaunchWait;
  const auto deadline = runtime.Now() + remaining;
  auto step = pollInterval / 2;
  // The default poll of 400 ms gives 200, which is cut to 150; a poll of 0 or 1 ms gives 0, which
  // would make the loop below spin.
  if (step <= std::chrono::milliseconds::zero() || step > kMaxFocusPollStep) {
    step = kMaxFocusPollStep;
  }
  platform::WindowHandle window = 0;
  while (window == 0) {
    if (runtime.Now() >= deadline) return;
    if (runtime.WaitUntil(quitCh, runtime.Now() + step)) return;
    window = ops.FindExistingAppWindow();
  }
  markWindowSeen();
  ops.BringWindowToFront(window);
}

void desktopLifecycle::BeginShutdown(std::chrono::milliseconds grace) {
  {
    std::lock_guard lock(mu);
    closing = true;
  }
  if (ops.CloseOwnedAppWindows) ops.CloseOwnedAppWindows(grace);
  if (ops.CloseAppJob) ops.CloseAppJob();
}

void desktopLifecycle::executeLaunch() {
  auto launched = ops.LaunchDesktopWindow(appURL);
  bool startWatch = false;
  {
    std::lock_guard lock(mu);
    startInProgress = false;
    // The default-browser fallback starts no owned process: nothing to watch.
    if (!launched.process && launched.pid == 0) return;
    // Stamped again on return, so that the graces of the watch leave out the time the launch
    // itself took.
    lastLaunchAt = runtime.Now();
    if (!monitorRunning && !closing) {
      monitorRunning = true;
      startWatch = true;
    }
  }
  if (launched.process) {
    std::shared_ptr<platform::ChildProcess> process = std::move(launched.process);
    startOwnedTask([this, process, pid = launched.pid] {
      process->Wait();
      if (pid > 0 && ops.UnregisterOwnedPID) ops.UnregisterOwnedPID(pid);
    });
  }
  if (startWatch) startOwnedTask([this] { monitorLoop(); });
}

void desktopLifecycle::monitorLoop() {
  // Declared outside the loop, so it runs after the loop's lock is released; with mu still held it
  // would block for ever. Clearing the flag lets a later launch start a new watch.
  const ScopeExit stopped([this] {
    std::lock_guard lock(mu);
    monitorRunning = false;
  });
  auto nextTick = runtime.Now() + pollInterval;
  for (;;) {
    if (runtime.WaitUntil(quitCh, nextTick)) return;
    const auto window = ops.FindExistingAppWindow();
    const auto t = runtime.Now();
    // A periodic timer: ticks that passed during a slow search are dropped.
    while (nextTick <= t) nextTick += pollInterval;

    std::unique_lock lock(mu);
    if (closing) return;
    if (window != 0) {
      windowSeen = true;
      missingSince.reset();
      continue;
    }
    if (startInProgress) continue;
    const auto sinceLaunch = t - lastLaunchAt.value_or(t);
    if (windowSeen) {
      if (!missingSince) {
        // One missed search only starts the clock: a window gone at 2050 ms is first missed at the
        // 2400 tick, and the tick at 3600 completes the 1200 ms.
        missingSince = t;
      } else if (t - *missingSince >= closeConfirm) {
        lock.unlock();
        // Runs on the watch thread, which the destructor joins, so the callback must not destroy
        // the lifecycle.
        triggerQuit();
        return;
      }
      continue;
    }
    if (sinceLaunch >= launchGrace) {
      lock.unlock();
      const bool alive = ops.HasOwnedProcesses && ops.HasOwnedProcesses();
      // A living process may still be about to show its window, so it is given until maxBootGrace;
      // without one, launchGrace is all there is.
      if (alive && sinceLaunch < maxBootGrace) continue;
      triggerQuit();
      return;
    }
  }
}

void desktopLifecycle::markWindowSeen() {
  std::lock_guard lock(mu);
  windowSeen = true;
  missingSince.reset();
}

void desktopLifecycle::startOwnedTask(std::function<void()> task) {
  auto thread = runtime.StartTask(std::move(task));
  std::lock_guard lock(tasksMu);
  tasks.push_back(std::move(thread));
}

std::unique_ptr<desktopLifecycle> newDesktopLifecycle(std::string appURL, desktopWindowOps ops,
                                                      const QuitSignal& quitCh,
                                                      std::function<void()> triggerQuit) {
  return std::make_unique<desktopLifecycle>(std::move(appURL), std::move(ops), quitCh,
                                            std::move(triggerQuit));
}

}  // namespace zelvora::host
