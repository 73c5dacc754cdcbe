#pragma once

// The process's one-shot quit event: starts unset, is set at most once and then stays
// set. Any number of tasks may wait for it, alone or with a timeout.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zelvora::host {

class QuitSignal {
 public:
  // Safe from any thread, any number of times; only the first call sets the event.
  void Trigger() {
    {
      std::lock_guard lock(mu_);
      if (set_) return;
      set_ = true;
    }
    cv_.notify_all();
  }

  bool IsSet() const {
    std::lock_guard lock(mu_);
    return set_;
  }

  void Wait() const {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [this] { return set_; });
  }

  // Waits for the event or the timeout, whichever comes first; true when it was set.
  bool WaitFor(std::chrono::steady_clock::duration timeout) const {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, timeout, [this] { return set_; });
  }

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  bool set_ = false;
};

}  // namespace zelvora::host
