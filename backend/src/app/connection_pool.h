#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace kovrin::backend {

// The threads that serve connections. A fixed number serve ordinary requests; a connection
// that turns into a long-lived change stream takes its thread out of that number and a new
// one takes its place, so held streams never leave a plain request waiting. The thread of
// a stream ends with the stream; how many streams may be open is capped elsewhere.
class ConnectionPool : public httplib::TaskQueue {
 public:
  explicit ConnectionPool(std::size_t requestWorkers);
  ~ConnectionPool() override;
  ConnectionPool(const ConnectionPool&) = delete;
  ConnectionPool& operator=(const ConnectionPool&) = delete;

  void enqueue(std::function<void()> task) override;
  void shutdown() override;

  // Called on the thread serving a connection: from now on it serves one stream and is no
  // longer one of the request workers. False when not on a thread of a pool.
  static bool detachCurrentThread();

 private:
  void work();
  void startWorker();   // with mutex_ held
  void reapFinished();  // with mutex_ held

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  std::list<std::thread> threads_;
  std::vector<std::thread::id> finished_;
  bool stopping_ = false;
};

}  // namespace kovrin::backend
