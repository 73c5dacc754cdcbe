/*
 * Each task runs on a thread of its own, whose handle and shared done flag sit in a list under one
 * mutex; joins happen only after that mutex is released.
 */
#include "platform/rules/background_tasks.h"

#include <utility>

namespace zelvora::platform {

void BackgroundTasks::Start(std::function<void()> task) {
  std::vector<Task> finished;
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([task = std::move(task), done] {
    task();
    done->store(true);
  });
  {
    std::lock_guard lock(mu_);
    for (auto it = tasks_.begin(); it != tasks_.end();) {
      if (it->done->load()) {
        finished.push_back(std::move(*it));
        it = tasks_.erase(it);
      } else {
        ++it;
      }
    }
    tasks_.push_back({std::move(thread), std::move(done)});
  }
  // Joining a finished thread returns at once; done outside the lock all the same.
  for (auto& t : finished) t.thread.join();
}

void BackgroundTasks::JoinAll() {
  for (;;) {
    std::vector<Task> batch;
    {
      std::lock_guard lock(mu_);
      if (tasks_.empty()) return;
      // Emptying the list first lets a task that is being waited for call Start without a
      // deadlock; the next round then joins whatever it added.
      batch.swap(tasks_);
    }
    for (auto& t : batch) t.thread.join();
  }
}

std::size_t BackgroundTasks::Pending() {
  std::lock_guard lock(mu_);
  return tasks_.size();
}

}  // namespace zelvora::platform
