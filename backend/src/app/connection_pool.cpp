#include "app/connection_pool.h"

#include <algorithm>

namespace kovrin::backend {
namespace {

// The pool whose task the current thread is running, and whether that task has become a
// stream (the thread then ends with it instead of taking the next task).
thread_local ConnectionPool* currentPool = nullptr;
thread_local bool currentThreadDetached = false;

}  // namespace

ConnectionPool::ConnectionPool(std::size_t requestWorkers) {
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < requestWorkers; ++i) {
    startWorker();
  }
}

ConnectionPool::~ConnectionPool() {
  shutdown();
}

void ConnectionPool::enqueue(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  ready_.notify_one();
}

void ConnectionPool::shutdown() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  // Stream threads end once the hub has closed their streams; no thread starts after
  // `stopping_`, so the list only shrinks here.
  for (;;) {
    std::thread thread;
    {
      std::lock_guard lock(mutex_);
      if (threads_.empty()) {
        return;
      }
      thread = std::move(threads_.front());
      threads_.pop_front();
    }
    if (thread.joinable()) {
      thread.join();
    }
  }
}

bool ConnectionPool::detachCurrentThread() {
  ConnectionPool* pool = currentPool;
  if (pool == nullptr || currentThreadDetached) {
    return pool != nullptr;
  }
  currentThreadDetached = true;
  std::lock_guard lock(pool->mutex_);
  pool->reapFinished();
  if (!pool->stopping_) {
    pool->startWorker();
  }
  return true;
}

void ConnectionPool::startWorker() {
  threads_.emplace_back([this] { work(); });
}

void ConnectionPool::reapFinished() {
  for (auto id : finished_) {
    auto it = std::find_if(threads_.begin(), threads_.end(),
                           [id](const std::thread& thread) { return thread.get_id() == id; });
    if (it != threads_.end()) {
      // The thread has left work() or is about to: the wait is a moment.
      it->join();
      threads_.erase(it);
    }
  }
  finished_.clear();
}

void ConnectionPool::work() {
  currentPool = this;
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
      if (tasks_.empty()) {
        return;
      }
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
    if (currentThreadDetached) {
      // A replacement took this thread's place when the stream began.
      std::lock_guard lock(mutex_);
      if (!stopping_) {
        finished_.push_back(std::this_thread::get_id());
      }
      return;
    }
  }
}

}  // namespace kovrin::backend
