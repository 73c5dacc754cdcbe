/*
 * Checks that JoinAll blocks until running tasks end and that it covers tasks started by other
 * tasks.
 */
#include "platform/rules/background_tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace zelvora::platform {
namespace {

// A gate the test opens to let a task finish.
class Gate {
 public:
  void Open() {
    {
      std::lock_guard lock(mu_);
      open_ = true;
    }
    cv_.notify_all();
  }
  void Pass() {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool open_ = false;
};

TEST(BackgroundTasks, JoinAllWaitsForRunningTasks) {
  BackgroundTasks tasks;
  Gate gate;
  std::atomic<int> finished{0};
  for (int i = 0; i < 3; ++i) {
    tasks.Start([&] {
      gate.Pass();
      ++finished;
    });
  }
  // The closed gate holds all three tasks, so no Start could join one early and the count is
  // exactly 3.
  EXPECT_EQ(tasks.Pending(), 3u);
  gate.Open();
  tasks.JoinAll();
  EXPECT_EQ(finished, 3);
  EXPECT_EQ(tasks.Pending(), 0u);
}

TEST(BackgroundTasks, JoinAllAlsoWaitsForTasksStartedByTasks) {
  BackgroundTasks tasks;
  std::atomic<bool> innerRan{false};
  // The inner Start returns before the outer task ends, so the inner task is listed before the
  // outer thread can be joined, in the same batch or for a later round.
  tasks.Start([&] { tasks.Start([&] { innerRan = true; }); });
  tasks.JoinAll();
  EXPECT_TRUE(innerRan);
}

}  // namespace
}  // namespace zelvora::platform
