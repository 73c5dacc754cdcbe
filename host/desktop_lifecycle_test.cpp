/*
 * Runs the lifecycle through scripted scenarios on simulated time and compares what it did to a
 * fake desktop with an expected log. The test body waits for the moment of each step and starts
 * its action as a counted task; the lifecycle's own threads come from the same SimRuntime. Timed
 * waits, slow launches and process ends all go through Block, which lets time move on once no
 * counted thread is running. FakeDesktop answers the window operations from the scenario and the
 * current simulated time. The log is taken before the tear-down releases the remaining threads.
 */
#include "host/desktop_lifecycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <list>
#include <string>
#include <utility>
#include <vector>

namespace zelvora::host {
namespace {

using std::chrono::milliseconds;
using TimePoint = LifecycleRuntime::Clock::time_point;

// Simulated time. Every thread of a test is counted: the test's own, and every task
// started through StartTask. Time stands still while any of them runs; when all of them
// are blocked here, the ones whose wait is over are woken, or else time jumps to the
// nearest deadline. So a test is deterministic and never sleeps.
class SimRuntime final : public LifecycleRuntime {
 public:
  TimePoint Now() override {
    std::lock_guard lock(mu_);
    return now_;
  }

  // The signal is read again after Block, so a wait that was ended by its deadline still reports a
  // quit that is set by then.
  bool WaitUntil(const QuitSignal& quit, TimePoint deadline) override {
    Block(deadline, [&quit] { return quit.IsSet(); });
    return quit.IsSet();
  }

  std::thread StartTask(std::function<void()> task) override {
    {
      std::lock_guard lock(mu_);
      // Counted before the thread exists: if the thread counted itself, time could jump ahead
      // between its creation and the first line of the task.
      ++active_;
    }
    return std::thread([this, task = std::move(task)] {
      task();
      std::lock_guard lock(mu_);
      --active_;
      // The task may have been the last one running, so the waiters have to be looked at here as
      // well as in Block.
      Schedule();
    });
  }

  // Blocks until ready() holds or the deadline (if any) has come. ready() is called with
  // the runtime's lock held, so it may only read atomics.
  void Block(std::optional<TimePoint> deadline, std::function<bool()> ready) {
    std::unique_lock lock(mu_);
    // Lives on this thread's stack. Schedule takes it off the list under the same lock that sets
    // woken, so no pointer to it is left when Block returns.
    Waiter self{deadline, std::move(ready)};
    waiters_.push_back(&self);
    --active_;
    Schedule();
    cv_.wait(lock, [&self] { return self.woken; });
  }

  TimePoint Start() const { return TimePoint{}; }
  TimePoint At(int ms) const { return Start() + milliseconds(ms); }
  int MsNow() {
    return static_cast<int>(std::chrono::duration_cast<milliseconds>(Now() - Start()).count());
  }

  void RunUntil(int ms) {
    // The deadline alone ends this wait. Threads due at the same moment are woken together and
    // then run concurrently, so a step at 1200 ms and a watch tick at 1200 ms would have no fixed
    // order.
    Block(At(ms), [] { return false; });
  }

  // Runs f (typically joins) while time goes on for the other threads.
  void Idle(const std::function<void()>& f) {
    {
      std::lock_guard lock(mu_);
      // A join blocks outside Block, so this thread gives up its count first; otherwise active_
      // could not reach 0 and the joined threads might wait for ever.
      --active_;
      Schedule();
    }
    f();
    std::lock_guard lock(mu_);
    ++active_;
  }

 private:
  struct Waiter {
    std::optional<TimePoint> deadline;
    std::function<bool()> ready;
    bool woken = false;
  };

  // Called with mu_ held whenever a thread stops running.
  void Schedule() {
    // Each pass wakes what is due at the present time; if nothing is, time moves to the nearest
    // deadline and the loop goes round again. With deadlines at 400 and 1000 and the time at 0,
    // the first pass wakes nobody, now_ becomes 400, and the second pass wakes only the first
    // waiter.
    while (active_ == 0) {
      bool wokeAny = false;
      for (auto it = waiters_.begin(); it != waiters_.end();) {
        Waiter* w = *it;
        if (w->ready() || (w->deadline && *w->deadline <= now_)) {
          w->woken = true;
          // Counted here and not by the woken thread: of two threads woken together, one could
          // block again before the other had counted itself, and time would move on too early.
          ++active_;
          wokeAny = true;
          it = waiters_.erase(it);
        } else {
          ++it;
        }
      }
      if (wokeAny) {
        cv_.notify_all();
        return;
      }
      // Every counted thread has ended, as at the end of the joins in Idle, so there is nobody
      // left to wake.
      if (waiters_.empty()) return;
      std::optional<TimePoint> next;
      for (const Waiter* w : waiters_) {
        if (w->deadline && (!next || *w->deadline < *next)) next = w->deadline;
      }
      // Only waits without a deadline are left, such as one for a process that lives on, and no
      // thread is running that could fulfil them.
      if (!next) {
        std::fprintf(stderr, "simulated time: every thread waits for something that never comes\n");
        std::abort();
      }
      now_ = *next;
    }
  }

  std::mutex mu_;
  std::condition_variable cv_;
  TimePoint now_{};
  int active_ = 1;  // the test's own thread
  std::list<Waiter*> waiters_;
};

constexpr int kNever = std::numeric_limits<int>::max();
constexpr platform::WindowHandle kWindow = 7;

// What one call of LaunchDesktopWindow does.
struct LaunchPlan {
  int tookMs = 0;
  bool process = true;  // false: no handle comes back
  // Reported even when process is false: 0 then plays the default-browser fallback, another value
  // a launch known by its id alone.
  std::uint32_t pid = 4242;
  // Counted from the start of the test, not from the launch.
  int endsAtMs = kNever;  // when the started process ends by itself
};

// The owned window can be found from `fromMs` until before `toMs`.
struct Shown {
  int fromMs;
  int toMs = kNever;
};

enum class Do { LaunchInitial, Open, Shutdown };

// Steps have to be listed in order of atMs: RunUntil returns at once for a moment already past, so
// a misplaced step would run late.
struct Step {
  int atMs;
  Do what;
};

struct Scenario {
  const char* name;
  std::vector<Step> steps;
  std::vector<Shown> window{};
  std::vector<LaunchPlan> launches{};  // one per launch; missing ones use the defaults
  // Has to stay clear of the ticks of a watch still running, because work due at this very moment
  // would race with the reading of the log.
  int runUntilMs;
  std::vector<std::string> expected;   // "<ms> <event>", sorted by time, then text
  // Shows whether and how long a watch ran: 0 after the fallback, and 3 after a shutdown at 1000
  // ms, for the ticks at 400, 800 and 1200, the last of which finds closing set and ends the
  // watch.
  std::optional<int> expectedFinds{};  // calls of FindExistingAppWindow
  bool optionalOps = true;
  bool focusFails = false;
};

class FakeProcess final : public platform::ChildProcess {
 public:
  FakeProcess(SimRuntime& sim, std::optional<TimePoint> endsAt) : sim_(sim), endsAt_(endsAt) {}

  void Wait() override {
    sim_.Block(endsAt_, [this] { return killed_.load(); });
  }
  // Dead from endsAt_ itself on, in step with Wait: a process that ends at 1000 ms is no longer
  // alive at 1000.
  bool AliveAt(TimePoint t) const { return !killed_ && (!endsAt_ || t < *endsAt_); }
  // Wakes nobody by itself: the flag is looked at when Schedule next goes through the waiters,
  // once no counted thread is running.
  void Kill() { killed_ = true; }

 private:
  SimRuntime& sim_;
  const std::optional<TimePoint> endsAt_;
  std::atomic<bool> killed_{false};
};

// The desktop as the scenario describes it; records what the lifecycle did to it.
class FakeDesktop {
 public:
  FakeDesktop(SimRuntime& sim, const Scenario& scenario) : sim_(sim), scenario_(scenario) {}

  desktopWindowOps Ops() {
    desktopWindowOps ops{
        .FindExistingAppWindow = [this] { return Find(); },
        .BringWindowToFront = [this](platform::WindowHandle w) { return Focus(w); },
        .LaunchDesktopWindow = [this](const std::string& url) { return Launch(url); },
    };
    // Otherwise these four stay empty functions, which the lifecycle has to test for before each
    // call.
    if (scenario_.optionalOps) {
      ops.HasOwnedProcesses = [this] { return AnyAlive(); };
      ops.UnregisterOwnedPID = [this](std::uint32_t pid) {
        Record("unregister " + std::to_string(pid));
      };
      ops.CloseOwnedAppWindows = [this](milliseconds grace) {
        Record("close-windows " + std::to_string(grace.count()));
      };
      ops.CloseAppJob = [this] {
        Record("close-job");
        KillAll();
      };
    }
    return ops;
  }

  void Record(const std::string& event) {
    const int ms = sim_.MsNow();
    std::lock_guard lock(mu_);
    if (!frozen_) log_.emplace_back(ms, event);
  }

  void KillAll() {
    std::lock_guard lock(mu_);
    for (auto& p : processes_) p->Kill();
  }

  // Stops recording: what the tear-down causes is not part of the scenario.
  void Freeze() {
    std::lock_guard lock(mu_);
    frozen_ = true;
  }

  std::vector<std::string> Log() {
    std::lock_guard lock(mu_);
    auto sorted = log_;
    // Events of one moment may come from different threads, so sorting by time and then text gives
    // them a fixed order. At 1000 ms close-job is therefore listed before close-windows, though
    // BeginShutdown calls them the other way round.
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> lines;
    lines.reserve(sorted.size());
    for (const auto& [ms, event] : sorted) lines.push_back(std::to_string(ms) + " " + event);
    return lines;
  }

  int Finds() const { return finds_; }

 private:
  platform::WindowHandle Find() {
    ++finds_;
    const int ms = sim_.MsNow();
    for (const auto& shown : scenario_.window) {
      if (ms >= shown.fromMs && ms < shown.toMs) return kWindow;
    }
    return 0;
  }

  bool Focus(platform::WindowHandle window) {
    Record((scenario_.focusFails ? "focus-failed " : "focus ") + std::to_string(window));
    return !scenario_.focusFails;
  }

  platform::LaunchResult Launch(const std::string& url) {
    EXPECT_EQ(url, "http://127.0.0.1:47821");
    Record("launch");
    LaunchPlan plan;
    {
      std::lock_guard lock(mu_);
      if (launchCount_ < scenario_.launches.size()) plan = scenario_.launches[launchCount_];
      ++launchCount_;
    }
    // Blocks with mu_ free: a thread stuck on mu_ still counts as running, so time would stand
    // still and this launch would never return.
    if (plan.tookMs > 0) sim_.Block(sim_.Now() + milliseconds(plan.tookMs), [] { return false; });
    platform::LaunchResult result;
    result.pid = plan.pid;
    if (plan.process) {
      std::optional<TimePoint> endsAt;
      if (plan.endsAtMs != kNever) endsAt = sim_.At(plan.endsAtMs);
      auto process = std::make_shared<FakeProcess>(sim_, endsAt);
      {
        std::lock_guard lock(mu_);
        processes_.push_back(process);
      }
      result.process = std::make_unique<SharedProcess>(process);
    }
    return result;
  }

  bool AnyAlive() {
    const auto now = sim_.Now();
    std::lock_guard lock(mu_);
    return std::any_of(processes_.begin(), processes_.end(),
                       [now](const auto& p) { return p->AliveAt(now); });
  }

  // The lifecycle owns the handle it gets; the fake keeps the process to end it.
  class SharedProcess final : public platform::ChildProcess {
   public:
    explicit SharedProcess(std::shared_ptr<FakeProcess> p) : p_(std::move(p)) {}
    void Wait() override { p_->Wait(); }

   private:
    std::shared_ptr<FakeProcess> p_;
  };

  SimRuntime& sim_;
  const Scenario& scenario_;
  std::mutex mu_;
  std::vector<std::pair<int, std::string>> log_;
  std::vector<std::shared_ptr<FakeProcess>> processes_;
  std::size_t launchCount_ = 0;
  std::atomic<int> finds_{0};
  bool frozen_ = false;
};

class DesktopLifecycleTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(DesktopLifecycleTest, FollowsTheScript) {
  const Scenario& scenario = GetParam();
  SimRuntime sim;
  FakeDesktop desktop(sim, scenario);
  QuitSignal quit;
  auto lifecycle = std::make_unique<desktopLifecycle>(
      "http://127.0.0.1:47821", desktop.Ops(), quit,
      [&] {
        desktop.Record("quit");
        quit.Trigger();
      },
      sim);

  std::vector<std::thread> actions;
  for (const Step& step : scenario.steps) {
    sim.RunUntil(step.atMs);
    // Each action gets a thread of its own, because an Open or a slow launch may still be waiting
    // when the next step is due.
    actions.push_back(sim.StartTask([&lifecycle, what = step.what] {
      switch (what) {
        case Do::LaunchInitial:
          lifecycle->LaunchInitial();
          break;
        case Do::Open:
          lifecycle->OpenOrFocus();
          break;
        case Do::Shutdown:
          lifecycle->BeginShutdown(milliseconds(1500));
          break;
      }
    }));
  }
  sim.RunUntil(scenario.runUntilMs);
  const auto log = desktop.Log();
  const int finds = desktop.Finds();

  // Recording stops first; then the signal ends the watch and waiting Opens, and the kill ends the
  // process waiters. This thread still counts as running, so time stands still until Idle.
  desktop.Freeze();
  quit.Trigger();
  desktop.KillAll();
  sim.Idle([&] {
    // The actions use the lifecycle through a reference, so they must have ended before it is
    // destroyed.
    for (auto& action : actions) action.join();
    lifecycle.reset();
  });

  EXPECT_EQ(log, scenario.expected);
  if (scenario.expectedFinds) {
    EXPECT_EQ(finds, *scenario.expectedFinds);
  }
}

// Defaults: debounce 2.5 s, launch grace 5 s, boot grace 15 s, poll 400 ms, confirmation
// 1.2 s. Unless a plan says otherwise a launch returns at once with a process that lives
// on, so the watch ticks at 400 ms, 800 ms, ... after the launch returned.
const Scenario kScenarios[] = {
    {.name = "OpenWithAFocusableWindowFocusesAndDoesNotLaunch",
     .steps = {{0, Do::LaunchInitial}, {1010, Do::Open}},
     .window = {{100}},
     .runUntilMs = 3000,
     .expected = {"0 launch", "1010 focus 7"}},
    {.name = "OpenOneSecondAfterLaunchPollsAndFocusesTheLateWindow",
     .steps = {{0, Do::LaunchInitial}, {1000, Do::Open}},
     .window = {{1700}},
     .runUntilMs = 3000,
     .expected = {"0 launch", "1750 focus 7"}},
    {.name = "OpenOneSecondAfterLaunchEndsSilentlyWhenNoWindowShows",
     .steps = {{0, Do::LaunchInitial}, {1000, Do::Open}},
     .runUntilMs = 4900,
     .expected = {"0 launch"}},
    {.name = "OpenDuringTheLaunchCallWaitsForItsWindow",
     .steps = {{0, Do::LaunchInitial}, {500, Do::Open}},
     .window = {{2100}},
     .launches = {{.tookMs = 2000}},
     .runUntilMs = 3000,
     .expected = {"0 launch", "2150 focus 7"}},
    {.name = "OpenLateInALongLaunchStillWaitsAtLeast200ms",
     .steps = {{0, Do::LaunchInitial}, {2400, Do::Open}},
     .window = {{2600}},
     .launches = {{.tookMs = 3000}},
     .runUntilMs = 4500,
     .expected = {"0 launch", "2700 focus 7"}},
    {.name = "TwoQuickOpensLaunchOnceAndTheSecondFocuses",
     .steps = {{0, Do::LaunchInitial}, {3010, Do::Open}, {3020, Do::Open}},
     .window = {{3500}},
     .launches = {{}, {.tookMs = 1000}},
     .runUntilMs = 6100,
     .expected = {"0 launch", "3010 launch", "3620 focus 7"}},
    {.name = "OpenThreeSecondsAfterLaunchWithoutWindowLaunchesAgainAndRestartsTheGrace",
     .steps = {{0, Do::LaunchInitial}, {3010, Do::Open}},
     .launches = {{.process = false, .pid = 99}, {.process = false, .pid = 99}},
     .runUntilMs = 9000,
     .expected = {"0 launch", "3010 launch", "8400 quit"}},
    {.name = "FailedFocusLaunchesInstead",
     .steps = {{0, Do::LaunchInitial}, {3010, Do::Open}},
     .window = {{100}},
     .runUntilMs = 4100,
     .expected = {"0 launch", "3010 focus-failed 7", "3010 launch"},
     .focusFails = true},
    {.name = "OpenAfterTheUserClosedTheWindowLaunchesAndResetsTheWatch",
     .steps = {{0, Do::LaunchInitial}, {2500, Do::Open}},
     .window = {{100, 2050}},
     .launches = {{.process = false, .pid = 99}, {.process = false, .pid = 99}},
     .runUntilMs = 9000,
     .expected = {"0 launch", "2500 launch", "7600 quit"}},
    {.name = "WindowGoneForGoodQuitsOnceAfterTheConfirmation",
     .steps = {{0, Do::LaunchInitial}},
     .window = {{100, 2050}},
     .runUntilMs = 6100,
     .expected = {"0 launch", "3600 quit"}},
    {.name = "WindowBackBeforeTheConfirmationKeepsRunning",
     .steps = {{0, Do::LaunchInitial}},
     .window = {{100, 2050}, {3000}},
     .runUntilMs = 8100,
     .expected = {"0 launch"}},
    {.name = "NoWindowAndNoProcessQuitsFiveSecondsAfterTheLaunchReturned",
     .steps = {{0, Do::LaunchInitial}},
     .launches = {{.tookMs = 300, .endsAtMs = 1000}},
     .runUntilMs = 8100,
     .expected = {"0 launch", "1000 unregister 4242", "5500 quit"}},
    {.name = "NoWindowWhileTheProcessLivesQuitsFifteenSecondsAfterTheLaunchReturned",
     .steps = {{0, Do::LaunchInitial}},
     .launches = {{.tookMs = 300}},
     .runUntilMs = 20000,
     .expected = {"0 launch", "15500 quit"}},
    {.name = "ProcessIdWithoutHandleStartsTheWatchButNoWaiter",
     .steps = {{0, Do::LaunchInitial}},
     .launches = {{.process = false, .pid = 99}},
     .runUntilMs = 8100,
     .expected = {"0 launch", "5200 quit"}},
    {.name = "DefaultBrowserFallbackStartsNoWatchAndNeverQuits",
     .steps = {{0, Do::LaunchInitial}},
     .launches = {{.process = false, .pid = 0}},
     .runUntilMs = 30000,
     .expected = {"0 launch"},
     .expectedFinds = 0},
    {.name = "ShutdownClosesWindowsAndJobThenNothingLaunchesOrFocuses",
     .steps = {{0, Do::LaunchInitial},
               {1000, Do::Shutdown},
               {1500, Do::LaunchInitial},
               {1600, Do::Open}},
     .window = {{100}},
     .runUntilMs = 5000,
     .expected = {"0 launch", "1000 close-job", "1000 close-windows 1500", "1000 unregister 4242"},
     .expectedFinds = 3},
    {.name = "ShutdownWithTheOptionalOperationsAbsentOnlyStopsLaunching",
     .steps = {{0, Do::LaunchInitial},
               {1000, Do::Shutdown},
               {1500, Do::Open},
               {1600, Do::LaunchInitial}},
     .window = {{100}},
     .runUntilMs = 5000,
     .expected = {"0 launch"},
     .expectedFinds = 3,
     .optionalOps = false},
    {.name = "ShutdownBeforeTheFirstLaunchPreventsIt",
     .steps = {{0, Do::Shutdown}, {10, Do::LaunchInitial}, {20, Do::Open}},
     .runUntilMs = 3000,
     .expected = {"0 close-job", "0 close-windows 1500"},
     .expectedFinds = 0},
};

// The scenario's name becomes the last part of the test's name, so it has to be unique and made of
// letters and digits, without spaces.
INSTANTIATE_TEST_SUITE_P(Scenarios, DesktopLifecycleTest, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zelvora::host
