/*
 * Runs posted jobs in order of arrival on a fixed set of threads, each bound to one connection.
 * The queue and the stop flag are shared under one mutex, while the jobs run outside it.
 */
#include "backend/http/worker_pool.h"

namespace zelvora::backend::http {

Result<std::unique_ptr<WorkerPool>> WorkerPool::start(unsigned workers, const Opener& open) {
  std::unique_ptr<WorkerPool> pool(new WorkerPool());
  for (unsigned i = 0; i < workers; ++i) {
    auto db = open();
    if (!db) return db.error();
    pool->connections_.push_back(std::move(db.value()));
  }
  // Threads start after the last push_back, since each keeps a reference into the vector that
  // growth would invalidate.
  for (auto& db : pool->connections_) {
    pool->threads_.emplace_back([raw = pool.get(), &db] { raw->work(db); });
  }
  return pool;
}

WorkerPool::~WorkerPool() { stop(); }

void WorkerPool::post(Job job) {
  {
    std::lock_guard lock(mu_);
    if (stopping_) return;
    queue_.push_back(std::move(job));
  }
  ready_.notify_one();
}

void WorkerPool::stop() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
    queue_.clear();
  }
  ready_.notify_all();
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

void WorkerPool::work(store::Database& db) {
  while (true) {
    Job job;
    {
      std::unique_lock lock(mu_);
      ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Tested before the queue, so a stop wins over waiting jobs.
      if (stopping_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    job(db);
  }
}

}  // namespace zelvora::backend::http
