#pragma once

// Threads that run handlers, each with a database connection of its own (SQLite
// connections are not shared between threads).

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "backend/store/database.h"
#include "common/result.h"

namespace zelvora::backend::http {

class WorkerPool {
 public:
  using Job = std::function<void(store::Database&)>;
  using Opener = std::function<Result<store::Database>()>;

  // Opens every worker's connection first; fails when any of them cannot be opened.
  static Result<std::unique_ptr<WorkerPool>> start(unsigned workers, const Opener& open);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void post(Job job);
  // Lets the running jobs finish, drops the queued ones and joins the threads.
  void stop();

 private:
  WorkerPool() = default;
  void work(store::Database& db);

  std::mutex mu_;
  std::condition_variable ready_;
  std::deque<Job> queue_;
  bool stopping_ = false;
  std::vector<store::Database> connections_;
  std::vector<std::thread> threads_;
};

}  // namespace zelvora::backend::http
