#pragma once

// Short-lived tasks started on threads of their own (so that the caller's loop keeps
// running) and joined by their owner; finished ones are joined when the next starts.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zelvora::platform {

class BackgroundTasks {
 public:
  BackgroundTasks() = default;
  ~BackgroundTasks() { JoinAll(); }
  BackgroundTasks(const BackgroundTasks&) = delete;
  BackgroundTasks& operator=(const BackgroundTasks&) = delete;

  void Start(std::function<void()> task);
  // Waits for every task started so far, including those that start more while it waits.
  void JoinAll();
  // Tasks not yet joined.
  std::size_t Pending();

 private:
  struct Task {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  std::mutex mu_;
  std::vector<Task> tasks_;
};

}  // namespace zelvora::platform
